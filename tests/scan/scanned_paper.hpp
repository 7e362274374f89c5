#pragma once
// Pages that look scanned: printed text (or none) on white or grey paper,
// tilted if asked, with the grain, specks, dust and lid shadow a real
// scanner adds; and the tilt of a page's lines measured finely.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "ocr/image_library.hpp"
#include "ocr/skew.hpp"
#include "scan/page_pixels.hpp"

namespace scantest {

struct Paper {
  int dots_per_inch = 300;
  QColor shade = Qt::white;
};

inline QSize a4(int dots_per_inch) {
  return {static_cast<int>(210 / 25.4 * dots_per_inch),
          static_cast<int>(297 / 25.4 * dots_per_inch)};
}

// Text at `points` on the page, line by line from the top margin, turned by
// `tilt` degrees clockwise about the page centre.
inline QImage printed(const Paper& paper, const QStringList& lines, double points = 11,
                      double tilt = 0) {
  QImage page(a4(paper.dots_per_inch), QImage::Format_RGB32);
  page.fill(paper.shade);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(page.width() / 2.0, page.height() / 2.0);
  painter.rotate(tilt);
  painter.translate(-page.width() / 2.0, -page.height() / 2.0);
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(points / 72 * paper.dots_per_inch));
  painter.setFont(font);
  painter.setPen(QColor(20, 20, 20));
  const int step = font.pixelSize() * 2;
  int y = page.height() / 6;
  for (const QString& line : lines) {
    painter.drawText(page.width() / 8, y, line);
    y += step;
  }
  painter.end();
  return page;
}

// What a real scanner adds: grain over the whole page, scattered dark
// pixels, a few specks of dust and the lid's shadow along one edge.
inline QImage scanned(QImage page, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> grain(0, 6);
  std::uniform_real_distribution<double> chance(0, 1);
  for (int y = 0; y < page.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < page.width(); ++x) {
      int delta = static_cast<int>(std::lround(grain(random)));
      if (chance(random) < 0.003) delta = -160;
      const auto shift = [&](int v) { return std::clamp(v + delta, 0, 255); };
      line[x] = qRgb(shift(qRed(line[x])), shift(qGreen(line[x])), shift(qBlue(line[x])));
    }
  }
  QPainter painter(&page);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 40));
  std::uniform_int_distribution<int> where_x(0, page.width() - 4);
  std::uniform_int_distribution<int> where_y(0, page.height() - 4);
  for (int speck = 0; speck < 12; ++speck) {
    painter.drawEllipse(where_x(random), where_y(random), 3, 3);
  }
  painter.fillRect(0, 0, page.width() / 60, page.height(), QColor(70, 70, 70));
  painter.end();
  return page;
}

inline const QStringList kLetter = {
    "Dear neighbour, the garden printer moved upstairs last week.",
    "Please send your documents to the new queue from now on,",
    "and collect the pages from the tray next to the window.",
    "Scanned letters are saved in the shared folder every evening.",
    "Thank you for your patience while we tidy the workspace.",
};

// The tilt of the page's lines to a twentieth of a degree, with the
// engine's own projection score over a finer range of angles than the
// engine searches.
inline double fine_tilt(const scan::RgbaImage& page) {
  const ocr::PixelImage pixels{ocr::PixelFormat::Rgba8, page.width, page.height, page.pixels, 0};
  const ocr::GrayImage gray = ocr::gray_from(pixels).value();
  const std::uint8_t threshold = ocr::otsu_threshold(gray);
  double best_angle = 0;
  std::uint64_t best_score = 0;
  for (int step = -60; step <= 60; ++step) {
    const double angle = step / 20.0;
    const std::uint64_t score = ocr::projection_score(gray, threshold, angle);
    if (score > best_score) {
      best_score = score;
      best_angle = angle;
    }
  }
  return best_angle;
}

}  // namespace scantest
