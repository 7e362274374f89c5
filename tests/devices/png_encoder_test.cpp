/*
 * Checks that encode_png turns each scanner raster layout into the PNG layout that holds its
 * samples unchanged, and that it refuses rasters it cannot write. noise builds a seeded
 * pseudo-random raster, encode_png writes it, and the shared PNG reader decodes the file so its
 * header, resolution and rows can be compared with the source.
 */
#include "devices/sane/png_encoder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "png_reader.hpp"

namespace devices::sane {
namespace {

RasterImage noise(std::uint32_t width, std::uint32_t height, std::uint8_t channels,
                  std::uint8_t depth) {
  RasterImage image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.depth = depth;
  image.dots_per_inch = 300;
  // The buffer is exactly row_bytes() times height; a refusal check below drops one byte so the
  // data is one short of that size.
  image.rows.resize(image.row_bytes() * height);
  std::uint32_t state = 12345;
  for (auto& byte : image.rows) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return image;
}

// The writer itself is tested in tests/platform; here, that each layout a
// scanner delivers becomes the PNG layout that holds its samples unchanged.
TEST(PngEncoder, WritesEachScannerLayoutAsItsPngLayout) {
  const struct {
    std::uint8_t channels;
    std::uint8_t depth;
    int colour_type;
  } cases[] = {{3, 8, 2}, {1, 8, 0}, {1, 1, 0}, {3, 16, 2}, {1, 16, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.depth));
    // The odd width 37 makes each 1-bit row end partway through a byte.
    const RasterImage image = noise(37, 23, c.channels, c.depth);
    auto file = encode_png(image);
    ASSERT_TRUE(file.ok()) << file.error();
    const auto png = orvane_test::decode_png(file.value());
    EXPECT_EQ(std::tuple(png.error, png.width, png.height, png.depth, png.colour_type),
              std::tuple(std::string(), 37u, 23u, int{c.depth}, c.colour_type));
    // 300 dots per inch divided by 0.0254 metres per inch is 11811.02, stored as the whole number
    // 11811.
    EXPECT_EQ(png.pixels_per_metre, 11811u);  // 300 dpi
    EXPECT_EQ(png.rows, image.rows);
  }
}

TEST(PngEncoder, RefusesImagesItCannotWrite) {
  RasterImage empty;
  EXPECT_FALSE(encode_png(empty).ok());
  RasterImage short_data = noise(4, 4, 3, 8);
  short_data.rows.pop_back();
  EXPECT_FALSE(encode_png(short_data).ok());
  EXPECT_FALSE(encode_png(noise(4, 4, 3, 1)).ok()) << "1-bit colour is not a PNG layout";
  EXPECT_FALSE(encode_png(noise(4, 4, 2, 8)).ok());
  RasterImage no_resolution = noise(2, 2, 1, 8);
  // Zero resolution does not cause a refusal: the image is still written, and it reads back with 0
  // pixels per metre.
  no_resolution.dots_per_inch = 0;
  auto file = encode_png(no_resolution);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(orvane_test::decode_png(file.value()).pixels_per_metre, 0u);
}

}  // namespace
}  // namespace devices::sane
