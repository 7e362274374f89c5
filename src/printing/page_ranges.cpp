/*
 * Parses the typed page list into checked, sorted and merged page ranges. Each comma-separated
 * item is split at its first dash, and both ends are read by page_number. The checks run in a
 * fixed order: form, zero, reversed, past the document's end, then past 32 bits, and the first one
 * that fails returns its sentence. Ranges that pass are sorted by first page and merged where they
 * overlap or touch, so "5, 1-3, 2-4" comes back as 1-4 and 5-5.
 */
#include "printing/page_ranges.hpp"

#include <algorithm>
#include <charconv>

namespace printing {
namespace {

constexpr const char* kForm = "Type pages as numbers or ranges, for example 1-3, 5.";

// Only spaces and tabs are stripped. All-blank text gives an empty view, which page_number
// refuses.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A page number: digits only. Too large to hold is still a number, past any
// document's end.
std::optional<std::uint64_t> page_number(std::string_view text) {
  text = trimmed(text);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A digit run too long for 64 bits becomes UINT64_MAX instead of a form error. With a page count
  // it then fails as past the end; without one it fails the 32-bit check below.
  if (error == std::errc::result_out_of_range) return UINT64_MAX;
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string past_the_end(std::uint32_t page_count) {
  return "This document has " + std::to_string(page_count) +
         (page_count == 1 ? " page." : " pages.");
}

}  // namespace

platform::Result<std::vector<devices::PageRange>> page_ranges_for_submission(
    std::string_view text, std::optional<std::uint32_t> page_count) {
  std::vector<devices::PageRange> ranges;
  // Only wholly blank text means every page. "1,,3" has an empty middle item and is refused with
  // kForm.
  if (trimmed(text).empty()) return ranges;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const auto dash = item.find('-');
    const auto first = page_number(item.substr(0, dash));
    // A lone number is a one-page range, so "5" gives 5-5. "3-" leaves an empty second part, and
    // "1-2-3" leaves "2-3" after the first dash; both are refused as bad form.
    const auto last = dash == std::string_view::npos ? first : page_number(item.substr(dash + 1));
    if (!first || !last) return platform::err(kForm);
    if (*first == 0 || *last == 0) return platform::err("Pages are counted from 1.");
    if (*first > *last) {
      // The suggestion swaps the ends, so "5-3" is answered with "for example 3-5.".
      return platform::err("A range goes from the lower page to the higher one, for example " +
                           std::to_string(*last) + "-" + std::to_string(*first) + ".");
    }
    // This runs before the 32-bit check, so a huge number in a document with a known length is
    // reported as past its end.
    if (page_count && *last > *page_count) return platform::err(past_the_end(*page_count));
    if (*last > UINT32_MAX) return platform::err(kForm);
    ranges.push_back({static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*last)});
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<devices::PageRange> merged;
  for (const auto& range : ranges) {
    // The addition is done in 64 bits so that a range ending at UINT32_MAX cannot wrap to 0.
    // Touching ranges merge: 1-3 and 4-6 become 1-6, while 1-3 and 5-5 stay apart.
    if (!merged.empty() && range.first <= merged.back().last + std::uint64_t{1}) {
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

}  // namespace printing
