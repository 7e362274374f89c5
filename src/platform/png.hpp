#pragma once
// PNG files from rows of samples, compressed with libdeflate in one pass.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace platform {

enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, Rgba = 6 };

enum class PngFilter {
  None,
  // Each row as its difference from the row above (the first row as it is):
  // scanned rows resemble the row above and compress better.
  Up,
};

struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PngColour colour = PngColour::Grey;
  // Bits per sample: 1 (grey only, most significant bit first), 8, or 16
  // (big-endian).
  std::uint8_t depth = 8;
  std::uint32_t dots_per_inch = 0;  // written as a pHYs chunk when not 0
  // Packed rows from the top, height * row_bytes() of them.
  std::span<const std::uint8_t> rows;

  std::size_t row_bytes() const;
};

struct PngSettings {
  int level = 6;  // libdeflate's compression level
  PngFilter filter = PngFilter::None;
  // The largest IDAT chunk; 0 writes all the data in one chunk, which then
  // must stay below 4 GiB.
  std::size_t data_chunk_bytes = 0;
};

enum class PngError {
  Empty,        // no pixels
  Unencodable,  // a layout PNG lacks, a side past 2^31 - 1, or rows of another size
  CompressorUnavailable,
  TooLargeForOneChunk,
  CompressionFailed,
};

// The text a PngError stands for when a caller has none of its own.
std::string png_error_text(PngError error);

Result<std::string, PngError> encode_png(const PngImage& image, const PngSettings& settings);
Result<std::vector<std::uint8_t>, PngError> encode_png_bytes(const PngImage& image,
                                                             const PngSettings& settings);

}  // namespace platform
