#pragma once
// Straightening a scanned page: the tilt of its text lines, as the
// recognition engine measures it, and the page turned back by that tilt.
// The page keeps its size; what turns in from outside it is white paper.

#include <optional>

#include "scan/page_pixels.hpp"

namespace scan {

// The tilt of the page's text lines in degrees, as the engine finds it
// before reading a page; none when the page shows no clear tilt.
std::optional<double> page_tilt(const RgbaView& page);

// The page turned about its centre so that lines tilted by `degrees` (the
// angle page_tilt gives) come out level; each channel is sampled bilinearly.
RgbaImage straighten(const RgbaView& page, double degrees);

}  // namespace scan
