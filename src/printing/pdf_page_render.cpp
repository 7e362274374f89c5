/*
 * Renders page 1 of a PDF so that its longer side is `long_side` pixels, and reports the
 * document's page count. Every failure returns a null image and leaves `page_count` as the caller
 * set it.
 */
#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "printing/preview_renderers.hpp"

namespace printing::preview {

QImage render_pdf_page(QFile& file, int long_side, std::uint32_t& page_count) {
  // A document of its own for every call: poppler documents are not shared
  // between threads.
  std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&file);
  if (!document || document->isLocked() || document->numPages() < 1) return {};
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  const std::unique_ptr<Poppler::Page> page = document->page(0);
  if (!page) return {};
  const QSizeF points = page->pageSizeF();
  const double longest = std::max(points.width(), points.height());
  // The negated test also rejects NaN sizes, and the whole check runs before the division below so
  // that zero, negative or infinite sizes never reach it.
  if (!(points.width() > 0.0 && points.height() > 0.0) || !std::isfinite(longest)) return {};
  // PDF sizes are in points, 72 to the inch. An A4 page of 595 x 842 points with long_side 842
  // renders at 72 dpi; with long_side 421 it renders at 36 dpi.
  const double dpi = 72.0 * static_cast<double>(long_side) / longest;
  page_count = static_cast<std::uint32_t>(document->numPages());
  return page->renderToImage(dpi, dpi);
}

}  // namespace printing::preview
