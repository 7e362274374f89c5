#pragma once
// "Skip blank pages" and "Straighten pages": two switches of the scan view,
// both off until the user turns them on, and what they do to each page the
// scanner delivers before it joins the document. The work runs on the
// capture or batch worker, never on the UI thread.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cell.hpp"
#include "scan/page_pixels.hpp"
#include "state/notice.hpp"
#include "ui/widget.hpp"

namespace scan {

struct PageOptions {
  bool skip_blank_pages = false;
  bool straighten_pages = false;
  friend bool operator==(const PageOptions&, const PageOptions&) = default;
};

// The two switches, each after its caption. Without cells (a preview) they
// get cells of their own, off.
ui::WidgetPtr page_option_switches(const platform::Cell<bool>* skip_blank_pages,
                                   const platform::Cell<bool>* straighten_pages);

// A page as the options leave it: left out as blank, or kept, turned level
// when it was tilted and straightening is on.
struct PreparedPage {
  bool blank = false;
  bool straightened = false;
  RgbaImage image;
};
PreparedPage prepare_page(RgbaImage page, const PageOptions& options);

// "1 blank page skipped", "2 blank pages skipped".
std::string blank_pages_skipped(std::uint32_t count);

// What a scan that left out `skipped` blank pages tells when it ends, with
// `kept` pages added. Nothing to tell when none was skipped.
std::optional<app::Notice> skipped_notice(std::uint32_t skipped, std::uint32_t kept);

}  // namespace scan
