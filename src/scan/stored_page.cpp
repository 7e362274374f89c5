/*
 * Turns a page's stored file back into RGBA pixels when they are needed, and drops decoded pixels
 * so that a page at rest holds only its file. full_pixels returns pixels already held if there are
 * any. Otherwise it resolves and decodes the file, then checks the result against the page's
 * scanned size. release_pixels lets the buffer go only when image_at_hand reports the file ready.
 */
#include "scan/stored_page.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scan/deferred_png.hpp"
#include "scan/image_codec.hpp"

namespace scan {

platform::Result<platform::SharedBytes> full_pixels(const platform::SharedBytes& pixels,
                                                    const platform::SharedBytes& encoded,
                                                    std::uint32_t width, std::uint32_t height) {
  if (pixels) return pixels;
  // A missing file, or an empty buffer that stands for no PNG, gives a null buffer rather than an
  // error.
  if (!has_file_to_decode(encoded)) return platform::SharedBytes();
  const std::string failed = "the page image could not be read: ";
  auto file = resolve_encoded_image(encoded);
  if (!file) return platform::err(failed + file.error());
  auto decoded = decode_image(*file.value());
  if (!decoded) return platform::err(failed + decoded.error());
  RgbaImage rgba = to_rgba(decoded.value());
  // A decode of any other size is refused, so the returned buffer matches the width and height
  // recorded for the page.
  if (rgba.pixels.empty() || rgba.width != width || rgba.height != height) {
    return platform::err(failed + "it is not the size the page was scanned at");
  }
  return platform::SharedBytes(
      std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba.pixels)));
}

bool has_file_to_decode(const platform::SharedBytes& encoded) {
  return encoded && (!encoded->empty() || stands_for_png(encoded));
}

void release_pixels(app::ScannedPage& page) {
  if (page.pixels && image_at_hand(page.encoded_image)) page.pixels.reset();
}

}  // namespace scan
