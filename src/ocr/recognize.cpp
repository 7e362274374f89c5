/*
 * Runs text recognition on an image: it checks the language name, prepares the image, writes the
 * prepared page to a temporary PNG file and hands that file's path to the engine. Both
 * recognize_image overloads share one template. recognize_prepared is the entry point for a page
 * that is already prepared. The turn applied during preparation is copied into the result, so word
 * boxes can be mapped back onto the image as stored.
 */
#include "ocr/recognize.hpp"

#include <QImage>

#include "ocr/image_library.hpp"
#include "ocr/language.hpp"
#include "ocr/png_writer.hpp"
#include "ocr/prepare.hpp"
#include "ocr/temporary_png.hpp"

namespace ocr {
namespace {

// Shared body of both recognize_image overloads, so prepare_image has to accept either image type.
template <typename Image>
platform::Result<OcrResult, OcrError> recognize(const Image& image, std::string_view language,
                                                const EngineOptions& options) {
  // Checked here as well as in recognize_prepared, so a bad name fails before the costlier
  // preparation.
  if (!is_valid_language(language))
    return platform::err(ocr_error(OcrError::Kind::InvalidLanguage));
  auto prepared = prepare_image(image);
  if (!prepared) return platform::err(prepared.error());
  auto result = recognize_prepared(prepared.value().image, language, options);
  // Set only on success; a preparation that made no turn reports 0 degrees.
  if (result) result.value().tilt_degrees = prepared.value().tilt_degrees.value_or(0.0);
  return result;
}

}  // namespace

platform::Result<OcrResult, OcrError> recognize_prepared(const GrayImage& prepared,
                                                         std::string_view language,
                                                         const EngineOptions& options) {
  if (!is_valid_language(language))
    return platform::err(ocr_error(OcrError::Kind::InvalidLanguage));
  // The file is created before encoding, so a failure to create it skips the PNG work.
  auto file = TemporaryPng::create();
  if (!file) return platform::err(ocr_error(OcrError::Kind::Io, file.error()));
  auto png = encode_png(prepared);
  if (!png) return platform::err(ocr_error(OcrError::Kind::ImageError, png.error()));
  if (auto written = file.value().write_and_close(png.value()); !written) {
    return platform::err(ocr_error(OcrError::Kind::ImageError, written.error()));
  }
  // The file is removed when `file` goes out of scope, after the engine ran.
  return run_tesseract(file.value().path(), language, options);
}

platform::Result<OcrResult, OcrError> recognize_image(const PixelImage& image,
                                                      std::string_view language,
                                                      const EngineOptions& options) {
  return recognize(image, language, options);
}

platform::Result<OcrResult, OcrError> recognize_image(const QImage& image,
                                                      std::string_view language,
                                                      const EngineOptions& options) {
  return recognize(image, language, options);
}

}  // namespace ocr
