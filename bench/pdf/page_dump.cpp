// Writes the comparison pages as PNG files: page_dump DIR.
#include <QGuiApplication>
#include <QString>

#include "compact_pages.hpp"

// Exits 2 unless exactly one directory is given; the && chain stops at the first failed save,
// leaving later pages unwritten, and exits 1.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  QGuiApplication app(argc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  bool ok = pdf_bench::noisy_color_page().save(dir + "/noisy-color.png") &&
            pdf_bench::clean_gray_page().save(dir + "/clean-gray.png") &&
            pdf_bench::bilevel_text_page().save(dir + "/text.png");
  return ok ? 0 : 1;
}
