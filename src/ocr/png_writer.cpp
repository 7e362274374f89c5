/*
 * Fills a grey PNG description from the page's size and rows, encodes it with default settings,
 * and turns an encoder failure into its error text.
 */
#include "ocr/png_writer.hpp"

#include "platform/png.hpp"

namespace ocr {

platform::Result<std::string> encode_png(const GrayImage& image) {
  platform::PngImage png;
  png.width = image.width;
  png.height = image.height;
  png.colour = platform::PngColour::Grey;
  png.rows = image.pixels;
  auto file = platform::encode_png(png, platform::PngSettings{});
  if (!file) return platform::err(platform::png_error_text(file.error()));
  return std::move(file).value();
}

}  // namespace ocr
