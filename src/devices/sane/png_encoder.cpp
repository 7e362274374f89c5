#include "devices/sane/png_encoder.hpp"

#include <cstddef>
#include <limits>
#include <string>

#include "platform/png.hpp"

namespace devices::sane {

platform::Result<std::vector<std::uint8_t>> encode_png(const RasterImage& image) {
  if (image.width == 0 || image.height == 0) return platform::err("The scanned image is empty");
  if (image.channels != 1 && image.channels != 3) {
    return platform::err("Unsupported number of colour channels");
  }
  if (image.depth != 8 && image.depth != 16 && !(image.depth == 1 && image.channels == 1)) {
    return platform::err("Unsupported sample depth " + std::to_string(image.depth));
  }
  constexpr std::uint32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  if (image.width > kMaxSide || image.height > kMaxSide) {
    return platform::err("The scanned image is too large for PNG");
  }
  if (image.rows.size() != image.row_bytes() * image.height) {
    return platform::err("The scanned image data does not match its size");
  }
  // No scanner delivers a row past 4 GiB; one would only exhaust memory.
  if (image.row_bytes() + 1 > std::numeric_limits<std::uint32_t>::max()) {
    return platform::err("The scanned image is too wide");
  }

  platform::PngImage png;
  png.width = image.width;
  png.height = image.height;
  png.colour = image.channels == 3 ? platform::PngColour::Rgb : platform::PngColour::Grey;
  png.depth = image.depth;
  png.dots_per_inch = image.dots_per_inch;
  png.rows = image.rows;
  platform::PngSettings settings;
  // A fast level, since a page is encoded while the next may be scanning;
  // 8 and 16-bit scans are smooth from row to row, 1-bit ones gain nothing
  // from a filter.
  settings.level = 3;
  settings.filter = image.depth >= 8 ? platform::PngFilter::Up : platform::PngFilter::None;
  // Chunks are limited to 2^31 - 1 bytes; smaller ones cost nothing.
  settings.data_chunk_bytes = std::size_t{1} << 20;
  auto file = platform::encode_png_bytes(png, settings);
  if (!file) {
    return platform::err(file.error() == platform::PngError::CompressorUnavailable
                             ? "Cannot start the image compressor"
                             : "The image compressor failed");
  }
  return std::move(file).value();
}

}  // namespace devices::sane
