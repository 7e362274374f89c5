/*
 * Encodes images with platform::encode_png and encode_png_bytes and decodes the result with a
 * separate test reader. The decoded size, depth, colour type, resolution and pixel rows are
 * compared with what went in. Pixel data comes from a seeded generator, so every run encodes the
 * same bytes. The tests cover six colour and depth layouts with no filter and with the Up filter,
 * files without a resolution, RGBA alpha, image data split over several IDAT chunks, and inputs
 * refused with PngError::Empty or Unencodable.
 */
#include "platform/png.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_reader.hpp"

namespace {

using platform::PngColour;
using platform::PngFilter;

// encode_png gives its file as a string, while the reader takes bytes.
std::vector<std::uint8_t> bytes_of(const std::string& file) {
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

// A linear congruential generator seeded with 12345. Each byte takes bits 16 to 23 of the new
// state rather than the low bits, which repeat with short periods.
std::vector<std::uint8_t> noise(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  return bytes;
}

platform::PngImage image_of(const std::vector<std::uint8_t>& rows, std::uint32_t width,
                            std::uint32_t height, PngColour colour, std::uint8_t depth) {
  platform::PngImage image;
  image.width = width;
  image.height = height;
  image.colour = colour;
  image.depth = depth;
  image.rows = rows;
  return image;
}

// Asks PngImage::row_bytes for the row length, so the test sizes its data exactly as the encoder
// expects.
std::size_t row_bytes(std::uint32_t width, PngColour colour, std::uint8_t depth) {
  platform::PngImage image;
  image.width = width;
  image.colour = colour;
  image.depth = depth;
  return image.row_bytes();
}

TEST(Png, RoundTripsEveryLayoutWithEitherFilter) {
  // colour_type is the PNG colour type the file must carry: 0 grey, 2 RGB, 6 RGB with alpha.
  const struct {
    PngColour colour;
    std::uint8_t depth;
    int colour_type;
  } cases[] = {{PngColour::Rgb, 8, 2},  {PngColour::Grey, 8, 0},  {PngColour::Grey, 1, 0},
               {PngColour::Rgb, 16, 2}, {PngColour::Grey, 16, 0}, {PngColour::Rgba, 8, 6}};
  for (const auto& c : cases) {
    for (const PngFilter filter : {PngFilter::None, PngFilter::Up}) {
      SCOPED_TRACE(std::to_string(c.colour_type) + " at depth " + std::to_string(c.depth) +
                   (filter == PngFilter::Up ? ", Up" : ""));
      // Random rows for a 37 by 23 image; at 1 bit, 37 pixels do not fill whole bytes.
      const auto rows = noise(row_bytes(37, c.colour, c.depth) * 23);
      platform::PngImage image = image_of(rows, 37, 23, c.colour, c.depth);
      // 300 dots per inch divided by 0.0254 metre per inch is 11811.02, stored rounded as 11811
      // pixels per metre.
      image.dots_per_inch = 300;
      platform::PngSettings settings;
      settings.level = 3;
      settings.filter = filter;
      auto file = platform::encode_png_bytes(image, settings);
      ASSERT_TRUE(file.ok());
      const auto png = orvane_test::decode_png(file.value());
      ASSERT_EQ(png.error, "");
      EXPECT_EQ(png.width, 37u);
      EXPECT_EQ(png.height, 23u);
      EXPECT_EQ(png.depth, c.depth);
      EXPECT_EQ(png.colour_type, c.colour_type);
      EXPECT_EQ(png.pixels_per_metre, 11811u);  // 300 dpi
      EXPECT_EQ(png.rows, rows);
    }
  }
}

TEST(Png, GreyPagesDecodeBackToTheSamePixelsWithoutResolution) {
  // 1 by 1 is the smallest image, and 257 is one pixel past a 256-pixel row.
  for (auto [w, h] : {std::pair{1u, 1u}, std::pair{3u, 2u}, std::pair{257u, 33u}}) {
    std::vector<std::uint8_t> pixels(std::size_t{w} * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // i * 7 % 256 walks through all byte values, so a swapped or shifted pixel shows up.
      pixels[i] = static_cast<std::uint8_t>(i * 7 % 256);
    }
    const auto file = platform::encode_png(image_of(pixels, w, h, PngColour::Grey, 8), {});
    ASSERT_TRUE(file.ok()) << w << "x" << h;
    const auto png = orvane_test::decode_png(bytes_of(file.value()));
    ASSERT_EQ(png.error, "") << w << "x" << h;
    EXPECT_EQ(png.colour_type, 0);
    EXPECT_EQ(png.depth, 8);
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    EXPECT_EQ(png.rows, pixels);
    // Without dots_per_inch set, no pHYs chunk appears in the file.
    EXPECT_EQ(file->find("pHYs"), std::string::npos);
  }
}

TEST(Png, RgbaPixelsKeepTheirAlpha) {
  const std::uint32_t w = 3, h = 2;
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t i = 0; i < w * h; ++i) {
    // Each pixel gets distinct red, green, blue and alpha values, so a lost or moved channel shows
    // up.
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(100 + i)});
  }
  auto file = platform::encode_png(image_of(rgba, w, h, PngColour::Rgba, 8), {});
  ASSERT_TRUE(file.ok());
  const auto png = orvane_test::decode_png(bytes_of(file.value()));
  ASSERT_EQ(png.error, "");
  EXPECT_EQ(png.colour_type, 6);
  ASSERT_EQ(png.width, 3u);
  ASSERT_EQ(png.height, 2u);
  EXPECT_EQ(png.rows, rgba);
  // Data one byte short of 3 by 2 RGBA pixels must be refused.
  const std::vector<std::uint8_t> short_rows(rgba.begin(), rgba.end() - 1);
  EXPECT_EQ(platform::encode_png(image_of(short_rows, w, h, PngColour::Rgba, 8), {}).error(),
            platform::PngError::Unencodable);
}

TEST(Png, LargeImagesSpanSeveralDataChunksWhenAsked) {
  // 1024 * 3 * 700 = 2,150,400 bytes, just over 2 MiB, so a 1 MiB chunk limit needs at least two
  // IDAT chunks.
  const auto rows = noise(std::size_t{1024} * 3 * 700);  // 2 MB of noise
  const platform::PngImage image = image_of(rows, 1024, 700, PngColour::Rgb, 8);
  const auto count_chunks = [](const std::vector<std::uint8_t>& file) {
    std::size_t count = 0;
    // Counts every offset where the next four bytes spell IDAT.
    for (std::size_t at = 0; at + 4 <= file.size(); ++at) {
      count += std::string_view(reinterpret_cast<const char*>(&file[at]), 4) == "IDAT";
    }
    return count;
  };
  platform::PngSettings settings;
  settings.data_chunk_bytes = std::size_t{1} << 20;
  auto split = platform::encode_png_bytes(image, settings);
  ASSERT_TRUE(split.ok());
  EXPECT_GE(count_chunks(split.value()), 2u);
  EXPECT_EQ(orvane_test::decode_png(split.value()).rows, rows);
  // With default settings, all image data goes into one IDAT chunk.
  auto whole = platform::encode_png_bytes(image, {});
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(count_chunks(whole.value()), 1u);
  EXPECT_EQ(orvane_test::decode_png(whole.value()).rows, rows);
}

TEST(Png, RefusesImagesItCannotWrite) {
  // A default-constructed image counts as empty.
  EXPECT_EQ(platform::encode_png(platform::PngImage{}, {}).error(), platform::PngError::Empty);
  const auto rows = noise(std::size_t{4} * 4 * 3);
  const std::vector<std::uint8_t> short_rows(rows.begin(), rows.end() - 1);
  EXPECT_EQ(platform::encode_png(image_of(short_rows, 4, 4, PngColour::Rgb, 8), {}).error(),
            platform::PngError::Unencodable);
  EXPECT_EQ(platform::encode_png(image_of(rows, 4, 4, PngColour::Rgb, 1), {}).error(),
            platform::PngError::Unencodable)
      << "1-bit colour is not a PNG layout";
  // This encoder also refuses grey at 4 bits.
  EXPECT_EQ(platform::encode_png(image_of(rows, 4, 4, PngColour::Grey, 4), {}).error(),
            platform::PngError::Unencodable);
  auto no_resolution = platform::encode_png_bytes(image_of(noise(4), 2, 2, PngColour::Grey, 8), {});
  ASSERT_TRUE(no_resolution.ok());
  // A pixels_per_metre of 0 from the reader means no resolution was written.
  EXPECT_EQ(orvane_test::decode_png(no_resolution.value()).pixels_per_metre, 0u);
}

}  // namespace
