/*
 * Classifies a file by its content and renders its preview picture with Qt and poppler.
 * category_for_path sniffs the MIME type from the file's data and maps it to a PreviewCategory,
 * which is passed back as a byte. generate reopens the file, dispatches on that byte to the
 * matching renderer, and converts the result with to_preview_image before attaching the page
 * count. Any std::exception is turned into Other or into no preview, so callers get a plain value.
 */
#include "printing/preview_image_service.hpp"

#include <poppler-qt6.h>

#include <QImageReader>
#include <QMimeDatabase>
#include <algorithm>
#include <mutex>
#include <new>

#include "printing/preview_file.hpp"
#include "printing/preview_renderers.hpp"
#include "printing/printing.hpp"

namespace printing {
namespace {

void ignore_poppler_message(const QString&, const QVariant&) {}

bool is_readable_image_type(const QMimeType& type) {
  // The list of supported types is fetched once, on first use. inherits() also matches aliases and
  // subtypes of each supported name.
  static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
  for (const QByteArray& name : readable) {
    if (type.inherits(QString::fromLatin1(name))) return true;
  }
  return false;
}

PreviewCategory category_of(const QMimeType& type) {
  // The order of these checks matters. An image type that Qt cannot read is not classed as Image
  // and falls through to the checks below.
  if (type.inherits(QStringLiteral("application/pdf"))) return PreviewCategory::Pdf;
  if (type.name().startsWith(QStringLiteral("image/")) && is_readable_image_type(type)) {
    return PreviewCategory::Image;
  }
  // PostScript is text to the MIME database, but the printer renders it:
  // its source code would be a misleading picture of the document.
  if (type.inherits(QStringLiteral("application/postscript"))) return PreviewCategory::Other;
  if (type.inherits(QStringLiteral("text/plain"))) return PreviewCategory::Text;
  return PreviewCategory::Other;
}

}  // namespace

QtPreviewImageService::QtPreviewImageService() {
  // Broken documents are expected here; poppler's complaints about them would
  // only flood the log.
  static std::once_flag quiet;
  // Every service constructed runs this constructor; call_once installs the handler only the first
  // time.
  std::call_once(quiet, [] { Poppler::setDebugErrorFunction(ignore_poppler_message, {}); });
}

std::uint8_t QtPreviewImageService::category_for_path(const std::string& path) {
  try {
    const std::unique_ptr<QFile> file = preview::open_regular_file(path);
    if (!file) return static_cast<std::uint8_t>(PreviewCategory::Other);
    const QMimeDatabase database;
    // The type is judged from the opened file's bytes, so the file name and its extension play no
    // part.
    return static_cast<std::uint8_t>(category_of(database.mimeTypeForData(file.get())));
  } catch (const std::exception&) {
    return static_cast<std::uint8_t>(PreviewCategory::Other);
  }
}

std::optional<devices::PreviewImage> QtPreviewImageService::generate(const std::string& path,
                                                                     std::uint8_t category,
                                                                     std::uint32_t size_limit) {
  // The requested size is capped at kMaxPreviewSide. A size_limit of 0 gives a long_side of 0 and
  // no preview.
  const int long_side = static_cast<int>(std::min(size_limit, kMaxPreviewSide));
  if (long_side < 1) return std::nullopt;
  try {
    const std::unique_ptr<QFile> file = preview::open_regular_file(path);
    if (!file) return std::nullopt;
    QImage picture;
    std::optional<std::uint32_t> page_count;
    switch (static_cast<PreviewCategory>(category)) {
      case PreviewCategory::Pdf: {
        std::uint32_t pages = 0;
        picture = preview::render_pdf_page(*file, long_side, pages);
        page_count = pages;
        break;
      }
      case PreviewCategory::Image:
        picture = preview::decode_image(*file, long_side);
        // An image file is always counted as a single page.
        page_count = 1;
        break;
      case PreviewCategory::Text:
        // Text gets no page count, because only its first lines are drawn and the number of
        // printed pages is unknown.
        picture = preview::draw_text_page(*file, long_side);
        break;
      case PreviewCategory::Other:
        return std::nullopt;
    }
    std::optional<devices::PreviewImage> image =
        preview::to_preview_image(std::move(picture), long_side);
    // The page count is attached only when to_preview_image produced a picture.
    if (image) image->page_count = page_count;
    return image;
  } catch (const std::exception&) {
    // Out of memory on a huge page: no preview, and the worker still reports.
    return std::nullopt;
  }
}

devices::PreviewServicePtr make_preview_service() {
  return std::make_shared<QtPreviewImageService>();
}

}  // namespace printing
