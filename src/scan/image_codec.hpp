#pragma once
// Reading what the scanner delivers (through Qt's image readers, no display
// needed) and writing a page as PNG.

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "scan/page_pixels.hpp"

namespace scan {

// Largest page the scan tools accept: 20000 pixels on a side and 128 Mi
// pixels in all (512 MiB as RGBA). The largest beds sold (A3 and tabloid,
// about 70 M pixels at 600 dpi, the highest quality offered) fit with room
// to spare; a header announcing more is refused before any pixel memory is
// taken.
inline constexpr std::uint32_t kMaxPageSide = 20000;
inline constexpr std::uint64_t kMaxPagePixels = 128ull * 1024 * 1024;

// Decodes an image file, detecting its format from the bytes alone. The
// error is the decoder's reason. Qt's own allocation limit (256 MB by
// default, less than an A3 colour page at 600 dpi) is raised to what the
// largest accepted page needs the first time.
platform::Result<QImage> decode_image(std::span<const std::uint8_t> bytes);

// Loads every image format plugin Qt may try while detecting a format, once
// per process. Call it on the main thread before any worker decodes: the
// first content-detected decode opens all of them, and opening libraries on
// a worker while the scanner's backend starts threads of its own has been
// seen to leave both waiting on the loader's locks for good.
void load_image_decoders();

// Whether a decoder's reason says the page is beyond the accepted size.
bool is_too_large(std::string_view reason);

// The image as 8-bit RGBA; images without alpha get alpha 255.
RgbaImage to_rgba(const QImage& image);

// The image as an 8-bit RGBA PNG, from libdeflate: Qt's writer needs
// seconds for a noisy A4 page. The error is the encoder's reason.
platform::Result<std::vector<std::uint8_t>> encode_png(const RgbaView& image);
inline platform::Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image) {
  return encode_png(view_of(image));
}

}  // namespace scan
