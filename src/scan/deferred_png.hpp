#pragma once
// Making the PNG file of an edited page off the UI thread. A rotate or crop
// gives the page its new pixels at once, but encoding a noisy A4 page as PNG
// takes seconds. The page's `encoded_image` becomes a fresh, empty buffer
// that stands for the PNG: its identity names the new version of the page
// at once (recognition results match on it), and whoever needs the bytes
// (the save worker) resolves it into the finished PNG.

#include <cstdint>
#include <functional>

#include "platform/result.hpp"
#include "state/scanned_page.hpp"

namespace scan {

// Starts encoding the RGBA pixels on the worker "qiro-encode-scanned-page"
// and returns the buffer that stands for the PNG. When no thread can be
// started, the PNG is made when it is first resolved. When the worker's
// encoding fails while the buffer is still held, `on_failure` is called on
// the worker with that buffer, so the failure is told at once and not only
// when the PNG is asked for.
platform::SharedBytes encode_png_later(
    platform::SharedBytes pixels, std::uint32_t width, std::uint32_t height,
    std::function<void(const platform::SharedBytes&)> on_failure = {});

// True for a buffer returned by encode_png_later (while it is alive).
bool stands_for_png(const platform::SharedBytes& encoded);

// True when the bytes of an encoded image are there without waiting: a
// non-empty buffer, or one standing for a PNG that was made.
bool image_at_hand(const platform::SharedBytes& encoded);

// The bytes of an encoded image: the buffer itself, or the finished PNG it
// stands for, waiting for the encoding (or doing it) when needed. Blocks:
// worker threads only. The error is the encoder's reason.
platform::Result<platform::SharedBytes> resolve_encoded_image(const platform::SharedBytes& encoded);

}  // namespace scan
