#pragma once
// The three pages the writers are compared on, as a 300 dpi scanner gives
// them: a noisy colour page (tinted paper, sensor noise, a red heading, a
// 0.8 degree tilt), a clean grey page and a 1-bit "Text" page, all with the
// same English prose at about 11 points.

#include <QImage>

namespace pdf_bench {

QImage noisy_color_page();
QImage clean_gray_page();
QImage bilevel_text_page();

}  // namespace pdf_bench
