/*
 * Drives two-sided scanning on a feeder that reads one side. A batch that ends as OneSided starts
 * a fronts pass. The fronts' blank flags are then kept in state.two_pass while the user turns the
 * stack, and the backs pass is merged into page order. two_pass_batch_finished sees every finished
 * batch and reports whether it took the batch over; scan_backs and finish_without_backs answer the
 * prompt's two buttons. state.two_pass records first_page, the index where the fronts begin, and
 * it is reset before the pages are reordered or reviewed.
 */
#include "scan/two_pass.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scan/batch.hpp"
#include "scan/capture.hpp"
#include "scan/document.hpp"
#include "scan/scan.hpp"
#include "scan/scan_options.hpp"
#include "scan/two_sided.hpp"
#include "views/blocks.hpp"

namespace scan {
namespace {

std::uint32_t count_of(const std::vector<bool>& blanks, bool blank) {
  return static_cast<std::uint32_t>(std::count(blanks.begin(), blanks.end(), blank));
}

void start_pass(app::State& state) {
  ScanRequest request = scan_request_for(state);
  // Both passes force the feeder as the source, whatever the current options say.
  request.options.source = devices::PaperSource::Feeder;
  start_batch(state, std::move(request));
}

// The first page of the two passes comes up for review, as after any batch.
void review_from(app::State& state, std::size_t first_page) {
  if (state.scanned_pages.empty()) {
    show_scan_view(state);
    return;
  }
  // Clamped to the last page, because with blanks left out first_page can equal the page count.
  state.current_page_index = std::min(first_page, state.scanned_pages.size() - 1);
  refresh_view_copy(state);
  reset_selection(state);
  show_scan_view(state);
}

// Both passes' pages, still in scan order from `first_page`, go into page
// order. A blank page left out keeps its place in its pass, so the others
// still pair up.
void put_backs_between_fronts(app::State& state, const app::TwoPassScan& pass,
                              const std::vector<bool>& back_blanks) {
  auto& pages = state.scanned_pages;
  const std::uint32_t kept = count_of(pass.front_blanks, false) + count_of(back_blanks, false);
  const std::uint32_t skipped = count_of(pass.front_blanks, true) + count_of(back_blanks, true);
  // The pages can be matched to their flags only when exactly the kept pages of both passes follow
  // first_page. For example, first_page 2 with fronts {false, true, false} and backs {false,
  // false} gives kept = 4, so there must be 6 pages.
  if (pass.first_page > pages.size() || pages.size() - pass.first_page != kept) {
    // Pages came or went between the passes: their order is the user's.
    state.notice = skipped_notice(skipped, kept);
    return;
  }
  using Slot = std::optional<app::ScannedPage>;
  std::size_t next = pass.first_page;
  const auto slots = [&](const std::vector<bool>& blanks) {
    std::vector<Slot> out;
    out.reserve(blanks.size());
    // Each non-blank flag takes the next stored page in scan order, and a blank gets an empty
    // slot. Each side therefore keeps its full count and pairs by position.
    for (const bool blank : blanks) out.push_back(blank ? Slot{} : Slot{pages[next++]});
    return out;
  };
  std::vector<Slot> fronts = slots(pass.front_blanks);
  std::vector<Slot> backs = slots(back_blanks);
  const std::size_t front_count = fronts.size();
  const std::size_t back_count = backs.size();
  TwoSidedPages<Slot> merged = interleave_two_sided(std::move(fronts), std::move(backs));
  // The tail is erased only after the slots have copied it; the merged order is then appended,
  // with empty slots skipped.
  pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(pass.first_page), pages.end());
  for (Slot& slot : merged.pages) {
    if (slot) pages.push_back(std::move(*slot));
  }
  if (!merged.paired) {
    state.notice = app::Notice{
        "The backs were added after the fronts",
        "The feeder read " + std::to_string(front_count) + " fronts and " +
            std::to_string(back_count) +
            " backs, so they could not be paired. Put the pages in order with \"Move before "
            "previous page\" and \"Move after next page\".",
        false};
    return;
  }
  state.notice = skipped_notice(skipped, kept);
}

}  // namespace

bool two_pass_batch_finished(app::State& state, const app::msg::ScanBatchFinished& message) {
  const devices::ScanBatchOutcome& outcome = message.outcome;
  if (!state.two_pass) {
    // With no two-sided scan under way, only a OneSided end starts one; any other end is left to
    // the caller.
    if (outcome.end != devices::BatchEnd::OneSided) return false;
    // The scanner reads one side: the fronts first.
    state.two_pass = app::TwoPassScan{state.scanned_pages.size(), {}, false, false};
    start_pass(state);
    return true;
  }
  const app::TwoPassScan pass = *state.two_pass;
  // A fronts pass that finished with no pages read also ends the flow.
  if (outcome.end != devices::BatchEnd::Finished ||
      (!pass.scanning_backs && message.blank_pages.empty())) {
    // A stop, a fault or an empty feeder ends the two-sided scan; what was
    // read stays in scan order and the batch tells what happened.
    state.two_pass.reset();
    return false;
  }
  if (!pass.scanning_backs) {
    // The fronts' flags are kept for the merge, and the scan view is shown again to wait for
    // ScanBacks or FinishWithoutBacks.
    state.two_pass->fronts_done = true;
    state.two_pass->front_blanks = message.blank_pages;
    state.notice.reset();
    show_scan_view(state);
    return true;
  }
  // Reset before the merge, so no two-pass scan remains whichever way the merge turns out.
  state.two_pass.reset();
  put_backs_between_fronts(state, pass, message.blank_pages);
  review_from(state, pass.first_page);
  return true;
}

void scan_backs(app::State& state) {
  // Ignored unless the fronts are done and no scan is running, so a repeated ScanBacks cannot
  // start a second pass.
  if (!state.two_pass || !state.two_pass->fronts_done || state.scan_in_progress) return;
  state.two_pass->fronts_done = false;
  state.two_pass->scanning_backs = true;
  start_pass(state);
}

void finish_without_backs(app::State& state) {
  if (!state.two_pass || !state.two_pass->fronts_done) return;
  const app::TwoPassScan pass = *state.two_pass;
  // The fronts stay in scan order; only the notice counts the blanks that were left out.
  state.two_pass.reset();
  state.notice =
      skipped_notice(count_of(pass.front_blanks, true), count_of(pass.front_blanks, false));
  review_from(state, pass.first_page);
}

ui::WidgetPtr turn_over_prompt(std::size_t fronts, const app::MessageSender& sender) {
  auto column = std::make_unique<ui::Column>();
  // One front picks the singular sentence; 3 gives "The fronts of 3 pages are scanned."
  column->push(views::body_text(
      (fronts == 1 ? std::string("The front of 1 page is")
                   : "The fronts of " + std::to_string(fronts) + " pages are") +
      " scanned. Take the stack from the tray, turn it over without reordering it, and put it "
      "back in the feeder."));
  column->push(views::gap(10));
  auto row = std::make_unique<ui::Row>();
  row->push(views::plain_button("orvane.scan.backs", "Scan the backs", sender,
                                app::msg::ScanBacks{}, true));
  row->push(views::plain_button("orvane.scan.fronts-only", "Finish without the backs", sender,
                                app::msg::FinishWithoutBacks{}));
  column->push(std::move(row));
  return views::titled_card("Turn the stack over", nullptr, std::move(column));
}

}  // namespace scan
