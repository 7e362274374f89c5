#include "scan/image_codec.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/png.hpp"

namespace scan {
namespace {

bool size_acceptable(std::uint64_t width, std::uint64_t height) {
  return width <= kMaxPageSide && height <= kMaxPageSide && width * height <= kMaxPagePixels;
}

std::string size_text(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

constexpr std::string_view kTooLarge = "the image is too large";

std::string too_large(std::uint64_t width, std::uint64_t height) {
  return std::string(kTooLarge) + " (" + size_text(width, height) + " pixels)";
}

// Qt refuses to allocate more than its limit for a decoded image, whatever
// the caller checked. The largest accepted page at 8 bytes a pixel (16-bit
// channels) must fit; the sizes are checked here before Qt reads a pixel.
void raise_allocation_limit() {
  static std::once_flag once;
  std::call_once(once, [] {
    constexpr std::uint64_t kNeededMiB = kMaxPagePixels * 8 / (std::uint64_t{1024} * 1024);
    if (static_cast<std::uint64_t>(QImageReader::allocationLimit()) < kNeededMiB) {
      QImageReader::setAllocationLimit(static_cast<int>(kNeededMiB));
    }
  });
}

}  // namespace

platform::Result<QImage> decode_image(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return platform::err("the image file is empty");
  raise_allocation_limit();
  // The buffer only borrows the bytes; it lives no longer than this call.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
  if (!reader.canRead()) return platform::err(reader.errorString().toStdString());
  // The header's size is checked before any pixel memory is reserved, so a
  // forged header cannot make the decoder ask for gigabytes.
  const QSize announced = reader.size();
  if (announced.isValid()) {
    if (announced.isEmpty()) return platform::err("the image has no pixels");
    if (!size_acceptable(static_cast<std::uint64_t>(announced.width()),
                         static_cast<std::uint64_t>(announced.height()))) {
      return platform::err(too_large(static_cast<std::uint64_t>(announced.width()),
                                     static_cast<std::uint64_t>(announced.height())));
    }
  }
  QImage image;
  if (!reader.read(&image)) return platform::err(reader.errorString().toStdString());
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    return platform::err("the image has no pixels");
  }
  const auto width = static_cast<std::uint64_t>(image.width());
  const auto height = static_cast<std::uint64_t>(image.height());
  if (!size_acceptable(width, height)) {
    return platform::err(too_large(width, height));
  }
  return image;
}

void load_image_decoders() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A PNG is claimed by none of the plugins, so detecting its format asks
    // each of them in turn, which loads them all.
    const std::vector<std::uint8_t> white(4, 255);
    const auto png = encode_png(RgbaView{1, 1, white});
    if (png) (void)decode_image(png.value());
  });
}

bool is_too_large(std::string_view reason) {
  return reason.find(kTooLarge) != std::string_view::npos;
}

RgbaImage to_rgba(const QImage& image) {
  const QImage rgba = image.format() == QImage::Format_RGBA8888
                          ? image
                          : image.convertToFormat(QImage::Format_RGBA8888);
  RgbaImage out;
  if (rgba.isNull()) return out;
  out.width = static_cast<std::uint32_t>(rgba.width());
  out.height = static_cast<std::uint32_t>(rgba.height());
  const std::size_t row_bytes = std::size_t{out.width} * 4;
  out.pixels.resize(row_bytes * out.height);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    std::memcpy(out.pixels.data() + y * row_bytes, rgba.constScanLine(static_cast<int>(y)),
                row_bytes);
  }
  return out;
}

platform::Result<std::vector<std::uint8_t>> encode_png(const RgbaView& image) {
  if (image.width == 0 || image.height == 0) return platform::err("the image has no pixels");
  const auto needed = rgba_byte_count(image.width, image.height);
  if (!needed || image.pixels.size() < *needed) {
    return platform::err("the image does not fit the PNG encoder");
  }
  platform::PngImage png;
  png.width = image.width;
  png.height = image.height;
  png.colour = platform::PngColour::Rgba;
  png.rows = image.pixels.first(*needed);
  auto file = platform::encode_png_bytes(png, platform::PngSettings{});
  if (!file) return platform::err(platform::png_error_text(file.error()));
  return std::move(file).value();
}

}  // namespace scan
