/*
 * Paints one page of a bold heading and 44 lines of prose, on tinted or white paper and optionally
 * turned about its centre, then derives three scanner-like pages from it: a colour copy with
 * per-byte noise, an 8-bit grey copy, and a 1-bit copy thresholded from the grey one. Fixed seeds
 * make repeated calls give the same pixels.
 */
#include "compact_pages.hpp"

#include <QFont>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cstdint>

namespace pdf_bench {
namespace {

// At 300 dpi, 2480 × 3508 pixels are 8.27 × 11.69 inches, an A4 sheet.
constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
// 300 dots per inch ÷ 0.0254 m per inch ≈ 11811, since QImage stores resolution per metre.
constexpr int kDotsPerMeter = 11811;  // 300 dpi

const QStringList kWords = {
    "printer",  "scanner", "document", "page",    "paper",   "supply",   "level",  "queue",
    "network",  "driver",  "colour",   "letter",  "office",  "morning",  "simple", "reliable",
    "contract", "invoice", "address",  "number",  "weekly",  "meeting",  "notice", "careful",
    "picture",  "quality", "schedule", "history", "results", "question", "answer", "friendly",
    "the",      "and",     "with",     "from",    "every",   "after",    "before", "under"};

// The same prose on every page: 44 lines of words picked by a fixed rule.
QStringList prose_lines() {
  QStringList lines;
  std::uint32_t state = 12345;
  for (int line = 0; line < 44; ++line) {
    QStringList words;
    int length = 0;
    // Words are added until the count, one space per word included, reaches 62, so a line can pass
    // 62 by up to the last word's length.
    while (length < 62) {
      state = state * 1103515245u + 12345u;
      // The upper bits are taken because the low bits of a power-of-two-modulus linear
      // congruential step repeat quickly.
      const QString& word = kWords[static_cast<int>((state >> 16) % kWords.size())];
      words << word;
      length += static_cast<int>(word.size()) + 1;
    }
    lines << words.join(' ') + ".";
  }
  return lines;
}

QImage draw_page(QColor paper, QColor ink, double tilt_degrees, bool heading_in_red) {
  QImage page(kWidth, kHeight, QImage::Format_RGB32);
  page.fill(paper);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(kWidth / 2.0, kHeight / 2.0);
  painter.rotate(tilt_degrees);
  painter.translate(-kWidth / 2.0, -kHeight / 2.0);
  QFont heading("DejaVu Sans");
  heading.setPixelSize(70);
  heading.setBold(true);
  painter.setFont(heading);
  painter.setPen(heading_in_red ? QColor(190, 30, 30) : ink);
  painter.drawText(250, 300, "Quarterly printer and scanner report");
  QFont body("DejaVu Serif");
  body.setPixelSize(44);
  painter.setFont(body);
  painter.setPen(ink);
  const QStringList lines = prose_lines();
  for (int i = 0; i < lines.size(); ++i) painter.drawText(250, 460 + i * 66, lines[i]);
  painter.end();
  page.setDotsPerMeterX(kDotsPerMeter);
  page.setDotsPerMeterY(kDotsPerMeter);
  return page;
}

}  // namespace

QImage noisy_color_page() {
  QImage page = draw_page(QColor(246, 241, 228), QColor(25, 30, 60), 0.8, true)
                    .convertToFormat(QImage::Format_RGB888);
  // Sensor noise: a fixed sequence, up to 14 levels either way per channel.
  std::uint32_t state = 987654321;
  for (int y = 0; y < page.height(); ++y) {
    std::uint8_t* row = page.scanLine(y);
    // Bytes, not pixels: width × 3 of them in RGB888, so each channel gets its own noise value.
    for (int x = 0; x < page.width() * 3; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // state % 29 lies in 0..28, so noise runs from −14 to +14; the clamp stops dark ink and
      // bright paper from wrapping around.
      const int noise = static_cast<int>(state % 29) - 14;
      row[x] = static_cast<std::uint8_t>(std::clamp(row[x] + noise, 0, 255));
    }
  }
  return page;
}

QImage clean_gray_page() {
  return draw_page(Qt::white, Qt::black, 0, false).convertToFormat(QImage::Format_Grayscale8);
}

QImage bilevel_text_page() {
  QImage gray = clean_gray_page();
  // ThresholdDither cuts each grey pixel to black or white with no dither pattern; the resolution
  // is then set again on the 1-bit image.
  QImage page = gray.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  page.setDotsPerMeterX(kDotsPerMeter);
  page.setDotsPerMeterY(kDotsPerMeter);
  return page;
}

}  // namespace pdf_bench
