#pragma once
// A page at rest keeps only its file (the PNG or JPEG the scanner gave, or
// the PNG of an edit): an A4 colour page at 300 dpi is 35 MB as RGBA and a
// few MB as a file. The full pixels are decoded for the page under review
// (by a worker: scan/document.hpp) and for the workers that need them
// (recognition, the PDF), and dropped when they are done.

#include <cstdint>

#include "platform/result.hpp"
#include "state/scanned_page.hpp"

namespace scan {

// The page's RGBA pixels: the ones given, or else decoded from its encoded
// image (waiting for a PNG still being made: worker threads, or a page whose
// image_at_hand is true). A null buffer with neither pixels nor an image.
// Fails with "the page image could not be read: <reason>" when the file does
// not decode to a width x height image.
platform::Result<platform::SharedBytes> full_pixels(const platform::SharedBytes& pixels,
                                                    const platform::SharedBytes& encoded,
                                                    std::uint32_t width, std::uint32_t height);
inline platform::Result<platform::SharedBytes> full_pixels(const app::ScannedPage& page) {
  return full_pixels(page.pixels, page.encoded_image, page.width, page.height);
}

// Whether `encoded` is a file that full_pixels would decode: not absent, and
// not an empty buffer that stands for nothing.
bool has_file_to_decode(const platform::SharedBytes& encoded);

// Drops the page's pixels when its file gives them back without waiting;
// a page whose edited PNG is still being made (or failed) keeps them.
void release_pixels(app::ScannedPage& page);

}  // namespace scan
