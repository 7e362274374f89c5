/*
 * Routes each scan message to its handler through overloads of `handle`, and holds the small
 * handlers for opening the scan view, scanning another page and confirming a discard. Discarding
 * takes two steps: ask_discard sets discard_requested, and discard_document acts only while that
 * flag is set. keep_document clears the flag instead. close_question and answer_close drive the
 * question asked when the app closes with pages still in scanned_pages.
 */
#include <string>
#include <utility>

#include "scan/batch.hpp"
#include "scan/capture.hpp"
#include "scan/document.hpp"
#include "scan/page_tools.hpp"
#include "scan/recognition.hpp"
#include "scan/save.hpp"
#include "scan/scan.hpp"
#include "scan/two_pass.hpp"

namespace scan {
namespace {

void open_scan(app::State& state) {
  // Opening the scan view abandons any batch and clears the notice and the review, but leaves
  // scanned_pages as they are.
  abandon_batch(state);
  state.notice.reset();
  state.current_page_view.reset();
  release_pixels_not_reviewed(state);
  // Pages nobody saved stay: the document ends only with a successful
  // "Save document" or a confirmed discard.
  state.discard_requested = false;
  state.scan_in_progress = false;
  state.selected_scanner.reset();
  // The first listed scanner is preselected only when the snapshot's scanner list loaded and is
  // not empty. Otherwise no scanner is selected, and start_scan does nothing.
  if (state.snapshot && state.snapshot->scanners.ok() && !state.snapshot->scanners->empty()) {
    state.selected_scanner = state.snapshot->scanners->front().id;
  }
  show_scan_view(state);
}

void scan_another_page(app::State& state) {
  state.notice.reset();
  state.current_page_view.reset();
  release_pixels_not_reviewed(state);
  show_scan_view(state);
}

void ask_discard(app::State& state) {
  // With no pages there is nothing to discard, so no confirmation is asked for.
  if (state.scanned_pages.empty()) return;
  state.discard_requested = true;
  show_scan_view(state);
}

void discard_document(app::State& state) {
  // The discard runs only after ask_discard set the flag, so a DiscardScannedDocument without that
  // request is ignored.
  if (!state.discard_requested) return;
  state.discard_requested = false;
  state.scanned_pages.clear();
  state.two_pass.reset();
  // With the document empty, index 0 makes current_page null, so the view shows no page.
  state.current_page_index = 0;
  state.current_page_view.reset();
  reset_selection(state);
  state.notice =
      app::Notice{"Scanned pages discarded", "The next scan starts a new document.", true};
  show_scan_view(state);
}

void keep_document(app::State& state) {
  state.discard_requested = false;
  show_scan_view(state);
}

}  // namespace

// Any page at all in the document counts as unsaved.
bool has_unsaved_pages(const app::State& state) { return !state.scanned_pages.empty(); }

std::string close_question(const app::State& state) {
  const std::size_t count = state.scanned_pages.size();
  // For example, a count of 1 gives "1 scanned page is not saved yet…", and a count of 3 gives "3
  // scanned pages are not saved yet…".
  return (count == 1 ? std::string("1 scanned page is")
                     : std::to_string(count) + " scanned pages are") +
         " not saved yet. Save them as a document before closing Orvane?";
}

// The result tells whether the app may close now. Discard allows it; Save starts the document save
// and returns false, so closing waits; Stay keeps the app open.
bool answer_close(app::State& state, CloseAnswer answer) {
  switch (answer) {
    case CloseAnswer::Discard:
      return true;
    case CloseAnswer::Save:
      request_document_save(state);
      return false;
    case CloseAnswer::Stay:
      break;
  }
  return false;
}

// Each overload only forwards the message to the function that owns its handling; messages with no
// payload ignore their argument.
void handle(app::State& state, app::msg::OpenScan& /*message*/) { open_scan(state); }
void handle(app::State& state, app::msg::SelectScanner& message) {
  state.selected_scanner = std::move(message.scanner_id);
  show_scan_view(state);
}
void handle(app::State& state, app::msg::StartScan& /*message*/) { start_scan(state); }
void handle(app::State& state, app::msg::ScanFinished& message) { scan_finished(state, message); }
void handle(app::State& state, app::msg::SaveScannedPage& /*message*/) { request_page_save(state); }
void handle(app::State& state, app::msg::SaveScannedDocument& /*message*/) {
  request_document_save(state);
}
void handle(app::State& state, app::msg::CopyRecognizedText& /*message*/) {
  copy_recognized_text(state);
}
void handle(app::State& state, app::msg::ScanAnotherPage& /*message*/) { scan_another_page(state); }
void handle(app::State& state, app::msg::PreviousPage& /*message*/) { previous_page(state); }
void handle(app::State& state, app::msg::NextPage& /*message*/) { next_page(state); }
void handle(app::State& state, app::msg::MovePageEarlier& /*message*/) { move_page_earlier(state); }
void handle(app::State& state, app::msg::MovePageLater& /*message*/) { move_page_later(state); }
void handle(app::State& state, app::msg::DeletePage& /*message*/) { delete_page(state); }
void handle(app::State& state, app::msg::RotatePage& /*message*/) { rotate_page(state); }
void handle(app::State& state, app::msg::ApplyCrop& /*message*/) { apply_crop(state); }
void handle(app::State& state, app::msg::RecognizePage& /*message*/) { recognize_page(state); }
void handle(app::State& state, app::msg::RecognitionFinished& message) {
  recognition_finished(state, message);
}
void handle(app::State& state, app::msg::ScanPageArrived& message) {
  batch_page_arrived(state, message);
}
void handle(app::State& state, app::msg::ScanProgress& message) { batch_progress(state, message); }
void handle(app::State& state, app::msg::StopScanning& /*message*/) { stop_scanning(state); }
void handle(app::State& state, app::msg::ScanBatchFinished& message) {
  batch_finished(state, message);
}
void handle(app::State& state, app::msg::AskDiscardScannedDocument& /*message*/) {
  ask_discard(state);
}
void handle(app::State& state, app::msg::DiscardScannedDocument& /*message*/) {
  discard_document(state);
}
void handle(app::State& state, app::msg::KeepScannedDocument& /*message*/) { keep_document(state); }
void handle(app::State& state, app::msg::ScannedDocumentSaved& message) {
  document_saved(state, message);
}
void handle(app::State& state, app::msg::PageEncodingFailed& message) {
  page_encoding_failed(state, message);
}
void handle(app::State& state, app::msg::BlankPageSkipped& /*message*/) {
  blank_page_skipped(state);
}
void handle(app::State& state, app::msg::ScanBacks& /*message*/) { scan_backs(state); }
void handle(app::State& state, app::msg::FinishWithoutBacks& /*message*/) {
  finish_without_backs(state);
}
void handle(app::State& state, app::msg::PagePixelsDecoded& message) {
  page_pixels_decoded(state, message);
}

}  // namespace scan
