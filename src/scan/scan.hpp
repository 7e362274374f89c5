#pragma once
// Scanning: the scan view on both faces, the scanned document and its page
// tools, recognition of pages and saving them.

#include <cstddef>
#include <optional>
#include <string>

#include "state/message.hpp"
#include "state/state.hpp"
#include "ui/widget.hpp"

namespace scan {

// The scanning kinds, one handler each; the dispatcher picks by overload, so
// a kind nobody handles does not compile.
void handle(app::State& state, app::msg::OpenScan& message);
void handle(app::State& state, app::msg::SelectScanner& message);
void handle(app::State& state, app::msg::StartScan& message);
void handle(app::State& state, app::msg::ScanFinished& message);
void handle(app::State& state, app::msg::SaveScannedPage& message);
void handle(app::State& state, app::msg::SaveScannedDocument& message);
void handle(app::State& state, app::msg::CopyRecognizedText& message);
void handle(app::State& state, app::msg::ScanAnotherPage& message);
void handle(app::State& state, app::msg::PreviousPage& message);
void handle(app::State& state, app::msg::NextPage& message);
void handle(app::State& state, app::msg::MovePageEarlier& message);
void handle(app::State& state, app::msg::MovePageLater& message);
void handle(app::State& state, app::msg::DeletePage& message);
void handle(app::State& state, app::msg::RotatePage& message);
void handle(app::State& state, app::msg::ApplyCrop& message);
void handle(app::State& state, app::msg::RecognizePage& message);
void handle(app::State& state, app::msg::RecognitionFinished& message);
void handle(app::State& state, app::msg::ScanPageArrived& message);
void handle(app::State& state, app::msg::ScanProgress& message);
void handle(app::State& state, app::msg::StopScanning& message);
void handle(app::State& state, app::msg::ScanBatchFinished& message);
void handle(app::State& state, app::msg::AskDiscardScannedDocument& message);
void handle(app::State& state, app::msg::DiscardScannedDocument& message);
void handle(app::State& state, app::msg::KeepScannedDocument& message);
void handle(app::State& state, app::msg::ScannedDocumentSaved& message);
void handle(app::State& state, app::msg::PageEncodingFailed& message);
void handle(app::State& state, app::msg::BlankPageSkipped& message);
void handle(app::State& state, app::msg::ScanBacks& message);
void handle(app::State& state, app::msg::FinishWithoutBacks& message);
void handle(app::State& state, app::msg::PagePixelsDecoded& message);

// A path came back from the save picker for a page or the whole document.
// The file is written by a worker: after a rotate or crop the page's
// `encoded_image` is a stand-in for a PNG still being made off the UI thread
// (scan/deferred_png.hpp), which that worker waits for.
void on_save_picked(app::State& state, app::SaveKind kind, const std::string& path);

// Everything the scan view is built from.
struct ScanViewInput {
  const app::Snapshot& snapshot;
  const std::optional<std::string>& selected_scanner;
  const platform::Cell<std::size_t>& resolution_choice;
  const platform::Cell<std::size_t>& color_choice;
  const platform::Cell<std::size_t>& source_choice;
  const platform::Cell<std::size_t>& language_choice;
  const platform::Cell<app::CropSelection>& crop_selection;
  const std::optional<app::ScannedPage>& current_page_view;
  std::size_t current_page_index;
  std::size_t page_count;
  bool scan_in_progress;
  const std::optional<app::Notice>& notice;
  // "Discard document" waits for its confirmation (settings face).
  bool discard_requested = false;
  // Which PDF "Save document" writes (scan/save_format.hpp).
  platform::Cell<std::size_t> pdf_choice{0};
  // The "Skip blank pages" and "Straighten pages" switches (scan_options.hpp).
  const platform::Cell<bool>* skip_blank_pages = nullptr;
  const platform::Cell<bool>* straighten_pages = nullptr;
  // Two-sided in two passes: the fronts read so far, while the view waits
  // for the stack to be turned over (two_pass.hpp).
  std::optional<std::size_t> fronts_scanned = std::nullopt;
};

// The scan view, on its settings face or its result face (pure). While a
// feeder batch runs, the settings face shows its page, progress and stop.
ui::WidgetPtr scan_view(const ScanViewInput& input, const app::MessageSender& sender,
                        const app::ScanBatch* batch = nullptr);

// Replaces the state's view with the scan view; nothing without a snapshot.
void show_scan_view(app::State& state);

// Closing the window while scanned pages exist nowhere else: the user is
// asked first. Save opens the document's save picker and keeps the window
// (it closes on the next request once the pages are saved); Discard lets it
// close; Stay keeps it.
enum class CloseAnswer { Save, Discard, Stay };
bool has_unsaved_pages(const app::State& state);
// What the user is asked, naming how many pages would be lost.
std::string close_question(const app::State& state);
// Whether the window may close after this answer.
bool answer_close(app::State& state, CloseAnswer answer);

// Rebuilds the scan view only while it is the view on screen: a late result
// updates the document without taking over another view.
void rebuild_if_shown(app::State& state);

}  // namespace scan
