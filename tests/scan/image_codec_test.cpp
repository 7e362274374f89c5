/*
 * Tests the image codec against images that Qt writes in several formats, against bytes that are
 * not images, and against headers that claim impossible sizes. Decoding detects the format from
 * the bytes. to_rgba turns the result into straight RGBA, opaque where the source has no alpha.
 * encode_png writes an RgbaImage as PNG, and a round trip through both must keep every pixel.
 * Oversized headers must fail with a reason that is_too_large recognises.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <cstdlib>
#include <fstream>
#include <string>

#include "png_header.hpp"
#include "scan/image_codec.hpp"
#include "scan_fixture.hpp"

namespace scan {
namespace {

using scantest::numbered_image;
using scantest::png_with_header;

// Writes through QImageWriter into an in-memory buffer. A failed write is recorded as a test
// failure, but whatever bytes were written are still returned.
std::vector<std::uint8_t> encoded_as(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  EXPECT_TRUE(writer.write(image)) << format;
  return {bytes.begin(), bytes.end()};
}

// Whether any of Qt's image format plugins is mapped into this process.
bool image_plugins_loaded() {
  // Reads this process's memory map on Linux. Any mapped path containing the image-formats
  // directory means a plugin is loaded. If the file cannot be opened, no lines are read and the
  // answer is false.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/imageformats/") != std::string::npos) return true;
  }
  return false;
}

TEST(ImageCodec, DecodersAreLoadedUpFrontWhenAsked) {
  // In a fresh process: this one may have decoded images already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = image_plugins_loaded();
        load_image_decoders();
        std::exit(!before && image_plugins_loaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ImageCodec, PngRoundTripKeepsEveryPixel) {
  const RgbaImage image = numbered_image(300, 7);
  auto png = encode_png(image);
  ASSERT_TRUE(png.ok()) << png.error();
  const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.value().begin()));
  auto decoded = decode_image(png.value());
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  // The decoded image, converted to RGBA, must equal the source byte for byte.
  EXPECT_EQ(to_rgba(decoded.value()), image);
}

TEST(ImageCodec, DetectsTheFormatFromTheBytesAndAddsOpaqueAlpha) {
  QImage gray(5, 3, QImage::Format_Grayscale8);
  gray.fill(200);
  for (const char* format : {"png", "bmp", "ppm"}) {
    auto decoded = decode_image(encoded_as(gray, format));
    ASSERT_TRUE(decoded.ok()) << format << ": " << decoded.error();
    const RgbaImage rgba = to_rgba(decoded.value());
    ASSERT_EQ(rgba.width, 5u);
    ASSERT_EQ(rgba.height, 3u);
    for (std::size_t i = 0; i < rgba.pixels.size(); i += 4) {
      ASSERT_EQ(rgba.pixels[i + 3], 255) << format;
      ASSERT_EQ(rgba.pixels[i], 200) << format;
    }
  }
  // Premultiplied input comes out straight, not premultiplied.
  QImage translucent(1, 1, QImage::Format_ARGB32);
  translucent.setPixelColor(0, 0, QColor(200, 100, 50, 128));
  // Red 200 at alpha 128 is stored premultiplied as about 100. to_rgba divides by alpha again,
  // which restores 200 to within rounding, hence the tolerance of 2.
  const RgbaImage rgba = to_rgba(translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  EXPECT_NEAR(rgba.pixels[0], 200, 2);
  EXPECT_EQ(rgba.pixels[3], 128);
}

TEST(ImageCodec, RejectsBytesThatAreNoImageWithAReason) {
  // No bytes, a PDF header, and 4096 repeated bytes that match no format must each fail with a
  // non-empty reason.
  const std::vector<std::vector<std::uint8_t>> inputs{
      {},
      {'%', 'P', 'D', 'F', '-', '1', '.', '7'},
      std::vector<std::uint8_t>(4096, 0xAB),
  };
  for (const auto& bytes : inputs) {
    auto decoded = decode_image(bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_FALSE(decoded.error().empty());
  }
  // A real PNG cut short.
  auto png = encode_png(numbered_image(64, 64)).value();
  // Halving the PNG keeps a valid header but cuts off the rest of the data.
  png.resize(png.size() / 2);
  EXPECT_FALSE(decode_image(png).ok());
}

TEST(ImageCodec, ForgedHeadersAreRejectedBeforeAnyPixelMemory) {
  struct Row {
    std::uint32_t width, height;
  };
  // Sizes with a zero side and oversized sizes must all fail. The last check pins the exact
  // wording of one too-large reason.
  for (const Row row : {Row{0, 0}, Row{0, 100}, Row{30000, 30000}, Row{20001, 10},
                        Row{0x7FFFFFFF, 0x7FFFFFFF}, Row{9000, 9000}}) {
    auto decoded = decode_image(png_with_header(row.width, row.height));
    ASSERT_FALSE(decoded.ok()) << row.width << "x" << row.height;
    EXPECT_FALSE(decoded.error().empty());
  }
  auto huge = decode_image(png_with_header(30000, 30000));
  EXPECT_EQ(huge.error(), "the image is too large (30000 x 30000 pixels)");
}

// The largest pages real scanners deliver at the highest quality offered
// (600 dpi) decode, whatever Qt's own allocation limit was left at; a forged
// or impossible size is still refused, with a reason that says it is too
// large.
TEST(ImageCodec, LargestRealPagesDecodeAndLargerOnesAreTooLarge) {
  struct Row {
    const char* name;
    std::uint32_t width, height;
  };
  for (const Row row : {Row{"A3 at 600 dpi", 7016, 9921}, Row{"tabloid at 600 dpi", 6600, 10200}}) {
    SCOPED_TRACE(row.name);
    auto decoded = decode_image(scantest::plain_png(row.width, row.height));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value().width(), static_cast<int>(row.width));
    EXPECT_EQ(decoded.value().height(), static_cast<int>(row.height));
  }
  for (const Row row : {Row{"too many pixels", 12000, 12000}, Row{"too long a side", 20001, 10}}) {
    SCOPED_TRACE(row.name);
    auto decoded = decode_image(png_with_header(row.width, row.height));
    ASSERT_FALSE(decoded.ok());
    // 12000 by 12000 is 144 million pixels, and 20001 is too long a side even over 10 rows. Both
    // reasons must read as too large, while an unrelated reason must not.
    EXPECT_TRUE(is_too_large(decoded.error())) << decoded.error();
  }
  EXPECT_FALSE(is_too_large("the image has no pixels"));
}

TEST(ImageCodec, EncodingRefusesEmptyAndShortImages) {
  EXPECT_FALSE(encode_png(RgbaImage{}).ok());
  // A 4 by 4 image needs 64 bytes of RGBA; 63 is one short.
  EXPECT_FALSE(encode_png(RgbaImage{4, 4, std::vector<std::uint8_t>(63)}).ok());
}

}  // namespace
}  // namespace scan
