#include "scan/scan_options.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "scan/blank_page.hpp"
#include "scan/straighten.hpp"
#include "views/blocks.hpp"

namespace scan {
namespace {

// A tilt this small is within what the engine can tell from level; turning
// the page for it would only soften the print.
constexpr double kSmallestStraightenedTilt = 0.1;

// Read as a form reads: the caption, then its switch at the end of the row.
ui::WidgetPtr switch_row(std::string id, std::string caption, const platform::Cell<bool>& cell) {
  auto toggle = std::make_unique<ui::Toggle>();
  toggle->id = std::move(id);
  toggle->value = cell;
  auto row = std::make_unique<ui::Row>();
  row->push(views::body_text(std::move(caption)));
  row->push(std::make_unique<ui::Spacer>());
  row->push(std::move(toggle));
  return row;
}

}  // namespace

ui::WidgetPtr page_option_switches(const platform::Cell<bool>* skip_blank_pages,
                                   const platform::Cell<bool>* straighten_pages) {
  auto column = std::make_unique<ui::Column>();
  column->push(switch_row("orvane.scan.skip-blank", "Skip blank pages",
                          skip_blank_pages ? *skip_blank_pages : platform::Cell<bool>{false}));
  column->push(views::gap(10));
  column->push(switch_row("orvane.scan.straighten", "Straighten pages",
                          straighten_pages ? *straighten_pages : platform::Cell<bool>{false}));
  return column;
}

PreparedPage prepare_page(RgbaImage page, const PageOptions& options) {
  PreparedPage out;
  if (options.skip_blank_pages && is_blank_page(view_of(page))) {
    out.blank = true;
    return out;
  }
  if (options.straighten_pages) {
    const std::optional<double> tilt = page_tilt(view_of(page));
    if (tilt && std::abs(*tilt) >= kSmallestStraightenedTilt) {
      out.image = straighten(view_of(page), *tilt);
      out.straightened = true;
      return out;
    }
  }
  out.image = std::move(page);
  return out;
}

std::string blank_pages_skipped(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " blank page skipped" : " blank pages skipped");
}

std::optional<app::Notice> skipped_notice(std::uint32_t skipped, std::uint32_t kept) {
  if (skipped == 0) return std::nullopt;
  std::string detail;
  if (kept > 0) {
    detail = "The other pages were added to the document.";
  } else {
    detail = std::string(skipped == 1 ? "The page looked empty, so it was not added."
                                      : "Every page looked empty, so none was added.") +
             " Turn off \"Skip blank pages\" to keep such pages.";
  }
  return app::Notice{blank_pages_skipped(skipped), std::move(detail), true};
}

}  // namespace scan
