/*
 * Measures ink on a scanned RGBA page. The margin is cropped and the rest is averaged into square
 * cells of luma. The median cell is taken as the paper, and cells clearly darker than it become
 * ink. Only 4-connected groups of at least kSmallestInkGroup cells count toward the share that
 * is_blank_page compares with kBlankCoverage.
 */
#include "scan/blank_page.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace scan {
namespace {

// Integer luma with the weights of the usual RGB conversion.
int luma(const std::uint8_t* pixel) {
  // The weights sum to 1000, so white stays 255; alpha is ignored.
  return (pixel[0] * 299 + pixel[1] * 587 + pixel[2] * 114) / 1000;
}

}  // namespace

double ink_coverage(const RgbaView& page) {
  // For a page 2480 px wide: margin 148, cell 2480/160 = 15 (taken from the full width), columns
  // 2184/15 = 145, and the leftover 9 px are skipped.
  const auto margin_x = static_cast<std::uint32_t>(std::floor(page.width * kBlankMargin));
  const auto margin_y = static_cast<std::uint32_t>(std::floor(page.height * kBlankMargin));
  // A page too small to keep anything inside the margins reports no ink, so it counts as blank.
  if (page.width <= 2 * margin_x || page.height <= 2 * margin_y) return 0;
  const std::uint32_t left = margin_x;
  const std::uint32_t top = margin_y;
  const std::uint32_t width = page.width - 2 * margin_x;
  const std::uint32_t height = page.height - 2 * margin_y;
  const std::uint32_t cell = std::max<std::uint32_t>(1, page.width / kInkCellsAcross);
  const std::uint32_t columns = std::max<std::uint32_t>(1, width / cell);
  const std::uint32_t rows = std::max<std::uint32_t>(1, height / cell);

  // Mean brightness of each cell; averaging over a cell is what makes
  // single noisy pixels fade away.
  std::vector<int> means(std::size_t{columns} * rows);
  std::vector<std::uint64_t> sums(columns);
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::fill(sums.begin(), sums.end(), 0);
    for (std::uint32_t y = top + row * cell; y < top + (row + 1) * cell && y < page.height; ++y) {
      const std::uint8_t* line = page.pixels.data() + (std::size_t{y} * page.width + left) * 4;
      for (std::uint32_t column = 0; column < columns; ++column) {
        std::uint64_t sum = 0;
        const std::uint8_t* pixel = line + std::size_t{column} * cell * 4;
        for (std::uint32_t x = 0; x < cell; ++x, pixel += 4) sum += luma(pixel);
        sums[column] += sum;
      }
    }
    const std::uint64_t count = std::uint64_t{cell} * cell;
    for (std::uint32_t column = 0; column < columns; ++column) {
      means[std::size_t{row} * columns + column] = static_cast<int>(sums[column] / count);
    }
  }

  // The paper is what most cells show, whatever its shade.
  std::vector<int> sorted = means;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  const int paper = *middle;
  std::vector<std::uint8_t> ink(means.size());
  // With paper at 230, a cell is ink below 206. Cell states: 0 clean, 1 ink not yet grouped, 2
  // grouped.
  for (std::size_t i = 0; i < means.size(); ++i) ink[i] = means[i] < paper - kInkContrast;

  // A speck of dust darkens one or two cells; even a single letter spans
  // more. Only groups of touching inked cells that large count.
  std::size_t inked = 0;
  std::vector<std::size_t> pending;
  for (std::size_t start = 0; start < ink.size(); ++start) {
    if (ink[start] != 1) continue;
    // Marking a cell when it is pushed means it joins exactly one group, once.
    ink[start] = 2;
    pending.assign(1, start);
    std::size_t group = 0;
    while (!pending.empty()) {
      const std::size_t at = pending.back();
      pending.pop_back();
      ++group;
      const std::uint32_t row = static_cast<std::uint32_t>(at / columns);
      const std::uint32_t column = static_cast<std::uint32_t>(at % columns);
      const auto visit = [&](std::size_t next) {
        if (ink[next] == 1) {
          ink[next] = 2;
          pending.push_back(next);
        }
      };
      // The column checks keep at-1 and at+1 from wrapping into the neighbouring row.
      if (column > 0) visit(at - 1);
      if (column + 1 < columns) visit(at + 1);
      if (row > 0) visit(at - columns);
      if (row + 1 < rows) visit(at + columns);
    }
    if (group >= kSmallestInkGroup) inked += group;
  }
  return static_cast<double>(inked) / static_cast<double>(means.size());
}

// A 2480×3508 page has 145×205 = 29725 cells, so up to 5 inked cells (one small group) still make
// it blank.
bool is_blank_page(const RgbaView& page) { return ink_coverage(page) < kBlankCoverage; }

}  // namespace scan
