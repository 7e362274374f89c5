#include <utility>

#include "scan/batch.hpp"
#include "scan/capture.hpp"
#include "scan/document.hpp"
#include "scan/page_tools.hpp"
#include "scan/recognition.hpp"
#include "scan/save.hpp"
#include "scan/scan.hpp"

namespace scan {
namespace {

void open_scan(app::State& state) {
  abandon_batch(state);
  state.notice.reset();
  state.current_page_view.reset();
  state.scanned_pages.clear();
  state.current_page_index = 0;
  state.scan_in_progress = false;
  state.selected_scanner.reset();
  if (state.snapshot && state.snapshot->scanners.ok() && !state.snapshot->scanners->empty()) {
    state.selected_scanner = state.snapshot->scanners->front().id;
  }
  show_scan_view(state);
}

void scan_another_page(app::State& state) {
  state.notice.reset();
  state.current_page_view.reset();
  show_scan_view(state);
}

}  // namespace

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

}  // namespace scan
