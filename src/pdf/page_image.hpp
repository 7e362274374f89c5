#pragma once
// Page images as the compact writer stores them: colour and grey pages as
// JPEG, bilevel pages as CCITT Group 4. Each encoder is a pure function of
// its pixels, so the same page gives the same bytes on any thread.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.hpp"

namespace pdf {

enum class PixelLayout { Rgb, Rgba, Gray };

std::size_t channels(PixelLayout layout);

// Pixels borrowed from the caller, packed rows from the top.
struct PixelView {
  std::span<const std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelLayout layout = PixelLayout::Rgb;
};

// Luma of an RGB pixel, in integers so that it never depends on the machine.
inline std::uint8_t luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((77u * r + 150u * g + 29u * b + 128u) >> 8);
}

struct JpegSettings {
  int quality = 0;
  // 4:2:0 halves the colour detail both ways; text edges live in the luma,
  // which keeps its full resolution.
  bool subsample_chroma = true;
  bool gray = false;
};

// A baseline JPEG with optimized Huffman tables. Fails for sides over the
// format's limit of 65500 and when the encoder runs out of memory.
platform::Result<std::vector<std::uint8_t>> encode_jpeg(const PixelView& image,
                                                        const JpegSettings& settings);

// Pixels darker than this luma are black on a bilevel page.
inline constexpr std::uint8_t kBilevelThreshold = 128;

// The page thresholded at kBilevelThreshold and coded as CCITT Group 4
// (K -1, no byte alignment, end-of-block marker), to be decoded with
// /BlackIs1 false.
platform::Result<std::vector<std::uint8_t>> encode_group4(const PixelView& image);

}  // namespace pdf
