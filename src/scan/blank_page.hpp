#pragma once
// Whether a scanned page is blank: the share of the page, inside a margin,
// that carries ink. Scanners add noise (single dark pixels, dust, a faint
// grey cast), so ink is judged on small cells of the page, not on pixels:
// a speck darkens its cell a little, a stroke of a letter a lot.

#include <cstddef>
#include <cstdint>

#include "scan/page_pixels.hpp"

namespace scan {

// Left out on every side: the shadow of the scanner's lid and punched holes.
inline constexpr double kBlankMargin = 0.06;
// Cells across the page's width.
inline constexpr std::uint32_t kInkCellsAcross = 160;
// How much darker than the paper a cell must be to hold ink (0 to 255).
inline constexpr int kInkContrast = 24;
// Touching inked cells that count as ink rather than dust.
inline constexpr std::size_t kSmallestInkGroup = 3;
// Below this share of inked cells a page is blank. One short line of text
// on an A4 page covers about ten times as much.
inline constexpr double kBlankCoverage = 0.0002;

// The share of cells inside the margin that hold ink, 0 to 1.
double ink_coverage(const RgbaView& page);

bool is_blank_page(const RgbaView& page);

}  // namespace scan
