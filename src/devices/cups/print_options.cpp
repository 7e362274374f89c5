/*
 * Reads a printer's document choices from a Get-Printer-Attributes response and turns a document's
 * PrintOptions into CUPS option pairs. capability_attribute_names lists exactly the attributes
 * read_capabilities looks at, so a request can ask for just those. Both directions use the same
 * integer values for orientation and quality, cast to and from the enums.
 */
#include "devices/cups/print_options.hpp"

#include <algorithm>

#include "devices/cups/ipp_message.hpp"

namespace devices::cups {
namespace {

// Keeps first-seen order and drops repeats; a linear search is enough for these short lists.
template <typename T>
void add_once(std::vector<T>& values, T value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

ipp_attribute_t* find(ipp_t* response, const char* name) {
  return ippFindAttribute(response, name, IPP_TAG_ZERO);
}

}  // namespace

const std::vector<const char*>& capability_attribute_names() {
  static const std::vector<const char*> names = {"media-supported",
                                                 "media-default",
                                                 "orientation-requested-supported",
                                                 "print-color-mode-supported",
                                                 "print-quality-supported",
                                                 "page-ranges-supported"};
  return names;
}

PrinterCapabilities read_capabilities(ipp_t* response) {
  PrinterCapabilities offered;
  // A null response yields empty capabilities, with page ranges off.
  if (!response) return offered;
  for (auto& name : texts_of(find(response, "media-supported"))) {
    // Custom size ranges ("custom_min_...") are not sizes one can choose.
    if (name.rfind("custom_", 0) == 0 || name.empty()) continue;
    add_once(offered.media, std::move(name));
  }
  if (auto preferred = text_of(find(response, "media-default"))) {
    // A default outside the filtered list (a custom_ range, say) is dropped rather than offered.
    if (std::find(offered.media.begin(), offered.media.end(), *preferred) != offered.media.end()) {
      offered.media_default = std::move(*preferred);
    }
  }
  for (const int value : integers_of(find(response, "orientation-requested-supported"))) {
    // Values are cast straight to Orientation, so its enumerators must carry the IPP numbers 3 to
    // 6; others are ignored.
    if (value >= 3 && value <= 6) add_once(offered.orientations, static_cast<Orientation>(value));
  }
  for (const auto& mode : texts_of(find(response, "print-color-mode-supported"))) {
    if (mode == "color") add_once(offered.color_modes, ColorChoice::Color);
    if (mode == "monochrome") add_once(offered.color_modes, ColorChoice::Monochrome);
  }
  for (const int value : integers_of(find(response, "print-quality-supported"))) {
    // Likewise only 3 to 5 map onto PrintQuality; anything else is left out.
    if (value >= 3 && value <= 5) add_once(offered.qualities, static_cast<PrintQuality>(value));
  }
  // A missing attribute means page ranges are not offered.
  offered.page_ranges = boolean_of(find(response, "page-ranges-supported")).value_or(false);
  return offered;
}

// Ranges {1,2} and {4,4} give "1-2,4": a one-page range writes its number once.
std::string page_ranges_text(const std::vector<PageRange>& pages) {
  std::string text;
  for (const auto& range : pages) {
    if (!text.empty()) text += ',';
    text += std::to_string(range.first);
    if (range.last != range.first) text += '-' + std::to_string(range.last);
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> cups_options_for(const PrintOptions& options) {
  // Copies and sides are always sent; two-sided means long-edge binding, otherwise one-sided.
  std::vector<std::pair<std::string, std::string>> named = {
      {"copies", std::to_string(options.copies)},
      {"sides", options.two_sided ? "two-sided-long-edge" : "one-sided"}};
  if (!options.pages.empty()) named.emplace_back("page-ranges", page_ranges_text(options.pages));
  if (options.media) named.emplace_back("media", *options.media);
  if (options.orientation) {
    // Orientation and quality go out as their integer values, the reverse of the casts in
    // read_capabilities.
    named.emplace_back("orientation-requested",
                       std::to_string(static_cast<int>(*options.orientation)));
  }
  if (options.color) {
    named.emplace_back("print-color-mode",
                       *options.color == ColorChoice::Color ? "color" : "monochrome");
  }
  if (options.quality) {
    named.emplace_back("print-quality", std::to_string(static_cast<int>(*options.quality)));
  }
  return named;
}

}  // namespace devices::cups
