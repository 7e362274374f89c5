/*
 * Builds a PNG in memory from packed rows. encode checks the image, filtered_rows puts a filter
 * byte before each row, and libdeflate compresses all rows as one zlib stream. The file is then
 * laid out as the signature, IHDR, an optional pHYs, one or more IDAT chunks and IEND, each chunk
 * written by put_chunk through put_be32. encode is a template over the output container, so
 * encode_png and encode_png_bytes share one path and differ only in returning a string or a byte
 * vector.
 */
#include "platform/png.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace platform {
namespace {

// The largest width or height accepted; PNG limits both IHDR fields to 2^31 - 1.
constexpr std::uint32_t kMaxPngSide = 0x7FFFFFFFu;

// Lets unique_ptr free the libdeflate compressor on every return path of encode.
struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Appends v most significant byte first, the order PNG uses for all its integers; for example 13
// becomes 00 00 00 0D.
template <typename Bytes>
void put_be32(Bytes& out, std::uint32_t v) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24),
                                 static_cast<std::uint8_t>(v >> 16),
                                 static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

template <typename Bytes>
void put_chunk(Bytes& out, std::string_view type, const void* data, std::size_t size) {
  put_be32(out, static_cast<std::uint32_t>(size));
  // The CRC covers the type and the data but not the length, so start marks the first type byte,
  // and size + 4 spans the four type bytes plus the data; every type passed in this file is four
  // characters.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (size) out.insert(out.end(), bytes, bytes + size);
  put_be32(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

// Grey, RGB or RGBA at 8 or 16 bits, and 1 bit for grey only, so RGB at 1 bit is refused.
bool is_png_layout(PngColour colour, std::uint8_t depth) {
  if (colour != PngColour::Grey && colour != PngColour::Rgb && colour != PngColour::Rgba) {
    return false;
  }
  return depth == 8 || depth == 16 || (depth == 1 && colour == PngColour::Grey);
}

// The rows as PNG stores them: each starts with its filter type.
std::vector<std::uint8_t> filtered_rows(const PngImage& image, PngFilter filter) {
  const std::size_t line = image.row_bytes();
  // Each stored row is one byte longer than the source row, for its filter type.
  const std::size_t row = line + 1;
  std::vector<std::uint8_t> raw(row * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint8_t* target = raw.data() + row * y;
    const std::uint8_t* source = image.rows.data() + line * y;
    // The first row has no row above, so it always keeps type 0. The subtraction wraps modulo 256:
    // a byte of 10 under one of 250 is stored as 16.
    if (filter == PngFilter::Up && y > 0) {
      target[0] = 2;
      const std::uint8_t* above = source - line;
      for (std::size_t i = 0; i < line; ++i) {
        target[i + 1] = static_cast<std::uint8_t>(source[i] - above[i]);
      }
    } else {
      target[0] = 0;
      std::memcpy(target + 1, source, line);
    }
  }
  return raw;
}

template <typename Bytes>
Result<Bytes, PngError> encode(const PngImage& image, const PngSettings& settings) {
  if (image.width == 0 || image.height == 0) return err(PngError::Empty);
  // The size check keeps filtered_rows from reading short of or past the rows it is given.
  if (!is_png_layout(image.colour, image.depth) || image.width > kMaxPngSide ||
      image.height > kMaxPngSide || image.rows.size() != image.row_bytes() * image.height) {
    return err(PngError::Unencodable);
  }

  const std::vector<std::uint8_t> raw = filtered_rows(image, settings.filter);
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(settings.level));
  if (!compressor) return err(PngError::CompressorUnavailable);
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw.size());
  // The bound is the worst-case compressed size. One IDAT must fit its 32-bit length field, so a
  // stream that could overflow it is refused before the buffer is allocated.
  if (settings.data_chunk_bytes == 0 && bound > std::numeric_limits<std::uint32_t>::max()) {
    return err(PngError::TooLargeForOneChunk);
  }
  std::vector<std::uint8_t> compressed(bound);
  const std::size_t packed = libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(),
                                                      compressed.data(), compressed.size());
  // libdeflate returns 0 when it fails to compress.
  if (packed == 0) return err(PngError::CompressionFailed);

  Bytes png;
  png.reserve(packed + 64);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.insert(png.end(), kSignature, kSignature + 8);
  std::vector<std::uint8_t> header;
  put_be32(header, image.width);
  put_be32(header, image.height);
  header.push_back(image.depth);
  header.push_back(static_cast<std::uint8_t>(image.colour));
  header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filtering, no interlace
  put_chunk(png, "IHDR", header.data(), header.size());
  // Converts to pixels per metre, rounding to the nearest: 300 dpi gives (3000000 + 127) / 254 =
  // 11811.
  if (image.dots_per_inch > 0) {
    const auto per_metre = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(image.dots_per_inch) * 10000 + 127) / 254);
    std::vector<std::uint8_t> physical;
    put_be32(physical, per_metre);
    put_be32(physical, per_metre);
    physical.push_back(1);  // unit: metre
    put_chunk(png, "pHYs", physical.data(), physical.size());
  }
  // A packed stream of 70000 bytes with chunks of 32768 is written as 32768, 32768 and 4464.
  const std::size_t chunk = settings.data_chunk_bytes == 0 ? packed : settings.data_chunk_bytes;
  for (std::size_t at = 0; at < packed; at += chunk) {
    put_chunk(png, "IDAT", compressed.data() + at, std::min(chunk, packed - at));
  }
  // IEND carries no data, so its CRC covers only the type.
  put_chunk(png, "IEND", nullptr, 0);
  return png;
}

}  // namespace

// Bits per row rounded up to whole bytes. Ten grey pixels at 1 bit take (10 + 7) / 8 = 2 bytes;
// three RGB pixels at 16 bits take 144 bits, which is 18 bytes.
std::size_t PngImage::row_bytes() const {
  const std::size_t channels = colour == PngColour::Rgba ? 4 : colour == PngColour::Rgb ? 3 : 1;
  return (static_cast<std::size_t>(width) * channels * depth + 7) / 8;
}

std::string png_error_text(PngError error) {
  switch (error) {
    case PngError::Empty:
      return "cannot encode an empty image";
    case PngError::Unencodable:
      return "the image cannot be encoded as PNG";
    case PngError::CompressorUnavailable:
      return "out of memory for the PNG compressor";
    case PngError::TooLargeForOneChunk:
      return "the image is too large for one PNG data chunk";
    case PngError::CompressionFailed:
      // CompressionFailed falls out of the switch to the final return, which also answers any
      // value outside the enum.
      break;
  }
  return "PNG compression failed";
}

Result<std::string, PngError> encode_png(const PngImage& image, const PngSettings& settings) {
  return encode<std::string>(image, settings);
}

Result<std::vector<std::uint8_t>, PngError> encode_png_bytes(const PngImage& image,
                                                             const PngSettings& settings) {
  return encode<std::vector<std::uint8_t>>(image, settings);
}

}  // namespace platform
