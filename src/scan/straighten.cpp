/*
 * Measures the tilt of a page's text lines through the recognition library and rotates the RGBA
 * pixels back by that angle. page_tilt wraps the page as an ocr PixelImage, converts it to gray
 * and asks for the skew; a failed gray conversion gives no tilt. straighten fills a white output
 * of the same size. For each output pixel it maps back into the source by a rotation about the
 * centre and blends the four nearest source pixels. Rows are handed out in bands by
 * ocr::for_each_band, and each band writes only its own rows of the output.
 */
#include "scan/straighten.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "ocr/bands.hpp"
#include "ocr/image_library.hpp"
#include "ocr/skew.hpp"

namespace scan {
namespace {

std::uint8_t to_byte(double value) {
  // Rounds first, then clamps to 0..255, so a blend of 255.4 becomes 255 instead of wrapping when
  // cast to a byte.
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

std::optional<double> page_tilt(const RgbaView& page) {
  const ocr::PixelImage pixels{ocr::PixelFormat::Rgba8, page.width, page.height, page.pixels, 0};
  auto gray = ocr::gray_from(pixels);
  if (!gray) return std::nullopt;
  return ocr::estimate_skew(gray.value());
}

RgbaImage straighten(const RgbaView& page, double degrees) {
  const std::uint32_t w = page.width;
  const std::uint32_t h = page.height;
  // Every byte starts at 255, so each pixel not written below stays opaque white.
  RgbaImage out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  if (w == 0 || h == 0) return out;
  // The same turn as the engine's own straightening, so the tilt it found is
  // the tilt taken away.
  const double radians = degrees * std::numbers::pi / 180.0;
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  // The centre sits at (w-1)/2, so a page 5 pixels wide turns about pixel 2 exactly.
  const double cx = (w - 1.0) / 2.0;
  const double cy = (h - 1.0) / 2.0;
  const std::uint8_t* source = page.pixels.data();
  ocr::for_each_band(h, ocr::band_count(h, std::size_t{w} * 4),
                     [&](std::size_t first, std::size_t end) {
                       for (auto y = static_cast<std::uint32_t>(first); y < end; ++y) {
                         const double dy = y - cy;
                         std::uint8_t* target = out.pixels.data() + std::size_t{y} * w * 4;
                         for (std::uint32_t x = 0; x < w; ++x, target += 4) {
                           const double dx = x - cx;
                           const double sx = cx + c * dx + s * dy;
                           const double sy = cy - s * dx + c * dy;
                           // Output pixels whose source point lies off the page keep the white
                           // fill.
                           if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                           const auto x0 = std::min(static_cast<std::uint32_t>(sx), w - 1);
                           const auto y0 = std::min(static_cast<std::uint32_t>(sy), h - 1);
                           // On the last column or row the neighbour is clamped to the same pixel,
                           // so the blend never reads past the page.
                           const std::uint32_t x1 = std::min(x0 + 1, w - 1);
                           const std::uint32_t y1 = std::min(y0 + 1, h - 1);
                           // sx = 10.25 gives x0 = 10 and fx = 0.25, which takes three quarters of
                           // column 10 and a quarter of column 11.
                           const double fx = sx - x0;
                           const double fy = sy - y0;
                           const std::uint8_t* a = source + (std::size_t{y0} * w + x0) * 4;
                           const std::uint8_t* b = source + (std::size_t{y0} * w + x1) * 4;
                           const std::uint8_t* d = source + (std::size_t{y1} * w + x0) * 4;
                           const std::uint8_t* e = source + (std::size_t{y1} * w + x1) * 4;
                           for (int channel = 0; channel < 4; ++channel) {
                             const double top = (1 - fx) * a[channel] + fx * b[channel];
                             const double bottom = (1 - fx) * d[channel] + fx * e[channel];
                             target[channel] = to_byte((1 - fy) * top + fy * bottom);
                           }
                         }
                       }
                     });
  return out;
}

}  // namespace scan
