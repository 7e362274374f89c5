#include "scan/save_format.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "scan/page_words.hpp"
#include "scan/save.hpp"
#include "scan/stored_page.hpp"
#include "ui/widgets.hpp"
#include "views/blocks.hpp"

namespace scan {

bool compact_chosen(std::size_t choice) { return choice == 1; }

std::string unreadable_page(std::size_t index) {
  return "Page " + std::to_string(index + 1) +
         " could not be read. Remove it or scan it again, then save again.";
}

ui::WidgetPtr pdf_choice_control(const platform::Cell<std::size_t>& choice) {
  auto group = std::make_unique<ui::ToggleGroup>();
  group->id = kPdfChoiceId;
  group->label = kPdfChoiceLabel;
  group->options = {kPdfChoiceLabels.begin(), kPdfChoiceLabels.end()};
  group->selected = choice;
  auto row = std::make_unique<ui::Row>();
  row->push(views::body_text(std::string(kPdfChoiceLabel)));
  row->push(std::move(group));
  return row;
}

pdf::Appearance appearance_for(devices::ColorMode mode) {
  switch (mode) {
    case devices::ColorMode::Grayscale:
      return pdf::Appearance::Grayscale;
    case devices::ColorMode::Text:
      return pdf::Appearance::Text;
    case devices::ColorMode::Color:
      break;
  }
  return pdf::Appearance::Color;
}

platform::Result<platform::SharedBytes> compact_document_bytes(std::span<const DocumentPage> pages,
                                                               const pdf::DocumentInfo& info) {
  std::vector<pdf::CompactPage> compact;
  compact.reserve(pages.size());
  // The writer borrows every page's pixels for the whole call.
  std::vector<platform::SharedBytes> decoded;
  decoded.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const DocumentPage& page = pages[i];
    pdf::CompactPage out;
    auto pixels = full_pixels(page.pixels, page.identity, page.width, page.height);
    if (!pixels) return platform::err(unreadable_page(i));
    decoded.push_back(std::move(pixels).value());
    // The RGBA pixels as they are: the writer reads the channels it needs.
    if (decoded.back()) {
      out.image = pdf::PixelView{*decoded.back(), page.width, page.height, pdf::PixelLayout::Rgba};
    }
    out.appearance = appearance_for(page.color_mode);
    out.resolution_dpi = page.resolution_dpi;
    if (page.words) {
      out.words = page.words->words;
      out.tilt_degrees = page.words->tilt_degrees;
    }
    compact.push_back(std::move(out));
  }
  pdf::CompactPdf file = pdf::build_compact_pdf(compact, info);
  if (!file.skipped.empty()) {
    return platform::err("Page " + std::to_string(file.skipped.front().index + 1) +
                         " cannot be stored in a compact file. Choose \"" +
                         std::string(kPdfChoiceLabels[0]) + "\", then save again.");
  }
  return platform::SharedBytes(
      std::make_shared<const std::vector<std::uint8_t>>(std::move(file.bytes)));
}

}  // namespace scan
