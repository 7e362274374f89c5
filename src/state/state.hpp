#pragma once
// The whole application state. The root widget `Orvane` owns one State and
// nothing else writes it; every handler below runs on the UI thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/alerts.hpp"
#include "devices/change_watcher.hpp"
#include "devices/preview_service.hpp"
#include "devices/service.hpp"
#include "platform/cell.hpp"
#include "platform/channel.hpp"
#include "platform/picker.hpp"
#include "platform/shared_bytes.hpp"
#include "state/message.hpp"
#include "state/notice.hpp"
#include "state/scanned_page.hpp"
#include "state/snapshot.hpp"
#include "ui/widget.hpp"

namespace app {

// The preview of the document picked for printing.
struct PreviewLoading {
  friend bool operator==(const PreviewLoading&, const PreviewLoading&) = default;
};
struct PreviewReady {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::SharedBytes pixels;             // RGBA
  std::optional<std::uint32_t> page_count;  // of the whole document, when known
  friend bool operator==(const PreviewReady&, const PreviewReady&) = default;
};
struct PreviewUnavailable {
  friend bool operator==(const PreviewUnavailable&, const PreviewUnavailable&) = default;
};
using PreviewState = std::variant<PreviewLoading, PreviewReady, PreviewUnavailable>;

enum class SaveKind { Page, Document };

// A change worth a desktop notification, worded; `target` names the view
// its default action opens ("queue", "history", "printer:NAME").
struct DesktopAlert {
  std::string key;
  std::string summary;
  std::string body;
  std::string target;
  friend bool operator==(const DesktopAlert&, const DesktopAlert&) = default;
};

// Which view `content` is, so a late result rebuilds only the view on screen
// and a refresh the user did not ask for builds the same view again with the
// new lists. Dashboard to PrinterControls are built from the snapshot.
enum class ScreenView : std::uint8_t {
  Other,
  Dashboard,
  Queue,
  History,
  Diagnostics,
  PrinterControls,
  Print,
  Scan,
};

// What the state reaches outside itself: the device service, the preview
// service and the host's picker and clipboard. Shared with workers.
struct Services {
  devices::ServicePtr service;
  devices::PreviewServicePtr preview;
  platform::HostServices host;
};

// The running feeder batch as the scan view shows it.
struct ScanBatch {
  ScanBatchId id;
  std::size_t first_page = 0;  // index in scanned_pages of its first page
  std::uint32_t received = 0;  // pages arrived so far
  std::uint32_t page = 1;      // the page being read, counted from 1
  std::optional<std::uint8_t> percent;
  bool stopping = false;  // asked to stop after the page in flight
};

// Two-sided on a feeder that reads one side: the fronts first, then, once
// the stack is turned over, the backs, which then go between the fronts.
struct TwoPassScan {
  std::size_t first_page = 0;      // index in scanned_pages of the first front
  std::vector<bool> front_blanks;  // one per front read: true when left out
  bool fronts_done = false;        // waiting for the stack to be turned over
  bool scanning_backs = false;
};

struct State {
  Services services;

  ui::WidgetPtr content;
  bool content_replaced = false;  // the host must realize `content` anew
  std::optional<platform::Receiver<Snapshot>> refresh_receiver;
  MessageSender message_sender;
  MessageReceiver message_receiver;
  std::optional<Snapshot> snapshot;
  std::optional<Notice> notice;
  std::optional<std::string> cancel_candidate;
  std::optional<platform::Receiver<platform::PickOutcome>> document_picker;
  std::optional<std::string> selected_document;
  PreviewState preview = PreviewUnavailable{};
  std::optional<platform::Receiver<std::optional<devices::PreviewImage>>> preview_receiver;
  std::optional<std::string> selected_printer;
  platform::Cell<double> copies{1.0};
  platform::Cell<bool> two_sided{false};
  // What the chosen printer offers once read, and what was chosen of it
  // (copies and sides live in the cells above).
  std::optional<devices::PrinterCapabilities> printer_capabilities;
  devices::PrintOptions print_choices;
  // The page range as typed ("1-3, 5"); empty for every page.
  std::string page_range_text;
  std::optional<std::string> selected_scanner;
  platform::Cell<std::size_t> resolution_choice{1};
  platform::Cell<std::size_t> color_choice{0};
  platform::Cell<std::size_t> source_choice{0};
  platform::Cell<std::size_t> language_choice{0};
  platform::Cell<bool> skip_blank_pages{false};
  platform::Cell<bool> straighten_pages{false};
  platform::Cell<CropSelection> crop_selection{CropSelection{}};
  // Which PDF "Save document" writes (scan/save_format.hpp); kept for the
  // whole run, whatever document is under way.
  platform::Cell<std::size_t> pdf_choice{0};
  std::optional<ScannedPage> current_page_view;
  std::vector<ScannedPage> scanned_pages;
  // The page (its encoded_image) whose pixels a worker is decoding for
  // review; one at a time, so that paging fast does not pile up decodes
  // (scan/document.hpp).
  platform::SharedBytes decoding_page;
  std::optional<platform::Receiver<platform::PickOutcome>> save_picker;
  std::size_t current_page_index = 0;
  SaveKind save_kind = SaveKind::Page;
  bool scan_in_progress = false;
  // A feeder batch under way (absent for one page from the flatbed).
  std::optional<ScanBatch> scan_batch;
  std::optional<TwoPassScan> two_pass;

  // Staying current by itself (see devices::ChangeWatcher).
  std::shared_ptr<devices::ChangeWatcher> watcher;
  bool quiet_refresh_running = false;
  bool quiet_refresh_again = false;  // changes arrived while one was running
  devices::AlertLedger alert_ledger;
  // New alerts go to the sink when the host set one (on the UI thread),
  // else they wait in `desktop_alerts`.
  std::function<void(std::vector<DesktopAlert>)> alert_sink;
  std::vector<DesktopAlert> desktop_alerts;
  // Which view `content` is (set_content says "other"; the snapshot-based
  // views, and those that late results may rebuild, say their own).
  ScreenView shown_view = ScreenView::Other;
  std::string shown_printer;  // PrinterControls: whose
  // "Discard document" was pressed and waits for its confirmation.
  bool discard_requested = false;
};

// Replaces the current view whole. Any view but the scan view ends the
// review of a scanned page: an operation finishing later must not jump back
// into the scan view and skip its refresh.
void set_content(State& state, ui::WidgetPtr view);
// The same for a snapshot-based view, remembered for quiet refreshes
// (`printer`: the queue a PrinterControls view shows).
void set_snapshot_content(State& state, ui::WidgetPtr view, ScreenView shown,
                          std::string printer = {});

// Replaces the current view with the scan view, which keeps the page under
// review.
void set_scan_content(State& state, ui::WidgetPtr view);

// Starts a snapshot refresh, replacing (abandoning) any refresh under way.
void start_refresh(State& state);
// A refresh nobody asked for: no loading view; its result arrives as
// msg::QuietRefreshFinished. While one runs, another is only noted, so a
// burst of changes makes at most two.
void start_quiet_refresh(State& state);

// Starts a worker that makes one service call and reports how it went with
// the prepared notice texts.
// A refusal (the user lacks the right and did not prove another account's)
// gets its own detail instead of the failure's advice about connections.
inline constexpr const char* kNotAllowedDetail =
    "This needs an administrator's user name and password. Nothing changed.";
struct NoticeTexts {
  std::string success_title;
  std::string success_detail;
  std::string failure_title;
  std::string failure_detail;
  std::string not_allowed_detail = kNotAllowedDetail;
};
// False when the worker could not be started; nothing runs then.
bool start_operation_worker(
    const State& state, const std::string& thread_name, NoticeTexts texts,
    std::function<devices::OperationStatus(devices::PrintScanService&)> call);
// The same for a call that sends a document to a printer: the id of the job
// it made comes back with the notice (msg::OperationFinished::printed_job).
bool start_printing_worker(const State& state, const std::string& thread_name, NoticeTexts texts,
                           std::function<devices::PrintedJob(devices::PrintScanService&)> call);

}  // namespace app
