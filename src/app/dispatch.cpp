/*
 * Routes each Message to the one handle overload for its type, which updates State. Long
 * operations run on named worker threads that capture the message sender and the service. They
 * report back with messages such as DiscoveryFinished and OperationFinished, which come through
 * dispatch in turn. Views are built from state.snapshot, and a quiet refresh replaces it, feeds
 * the alert ledger and rebuilds the view on screen. Before a change the user asked for starts, its
 * alert key is marked caused_by_user in the ledger.
 */
#include "app/dispatch.hpp"

#include <algorithm>
#include <utility>

#include "app/alerts.hpp"
#include "platform/worker.hpp"
#include "printing/printing.hpp"
#include "scan/scan.hpp"
#include "views/views.hpp"

namespace app {
namespace {

using devices::display_name;

// Null without a snapshot, when the printer list failed, or when no queue has that name; the
// pointer is into state.snapshot and holds only until the snapshot is replaced.
const devices::PrinterQueue* find_printer(const State& state, const std::string& queue) {
  if (!state.snapshot || !state.snapshot->printers.ok()) return nullptr;
  const auto& printers = state.snapshot->printers.value();
  auto it = std::find_if(printers.begin(), printers.end(),
                         [&](const devices::PrinterQueue& p) { return p.name == queue; });
  return it == printers.end() ? nullptr : &*it;
}

// The cancel candidate is passed along so the queue view can ask about that job; without a
// snapshot nothing changes on screen.
void open_queue(State& state) {
  if (!state.snapshot) return;
  set_snapshot_content(state,
                       views::queue_view(*state.snapshot, state.cancel_candidate, state.notice,
                                         state.message_sender),
                       ScreenView::Queue);
}

void discover(State& state) {
  // The add-printer view shows at once with no result, then is replaced when DiscoveryFinished
  // brings what discover_driverless found.
  set_content(state, views::add_printer_view(std::nullopt, state.message_sender));
  platform::spawn_worker("qiro-printer-discovery",
                         [sender = state.message_sender, service = state.services.service] {
                           sender.send(msg::DiscoveryFinished{service->discover_driverless()});
                         });
}

void operation_finished(State& state, Notice notice, const std::optional<std::string>& printed) {
  // Only this call passes a duration: the job:<id>:finished key stays marked for 24 hours.
  if (printed) {
    // The user sent it and expects it on paper: only a failure or a hold is
    // worth telling. A document may wait behind others for a while.
    state.alert_ledger.caused_by_user("job:" + *printed + ":finished",
                                      devices::AlertLedger::Clock::now(), std::chrono::hours(24));
  }
  state.notice = std::move(notice);
  // While a scan page is open, the scan view is redrawn with the notice instead of starting a
  // refresh.
  if (state.current_page_view) {
    scan::show_scan_view(state);
    return;
  }
  start_refresh(state);
}

void add_printer(State& state, devices::DiscoveredPrinter printer) {
  // The display name is taken before printer.name is moved into the lambda; after the move it
  // would no longer hold the name.
  const std::string name = display_name(printer.name);
  start_operation_worker(
      state, "qiro-add-printer",
      {"Printer added", name + " is ready for your apps.", "Could not add printer",
       "Check that " + name + " is awake and connected, then try again."},
      [uri = std::move(printer.uri), raw = std::move(printer.name)](auto& service) {
        return service.add_driverless(uri, raw);
      });
}

// Where the server's default cannot be changed, the service sets the user's
// own preferred printer instead; the notice says which one changed.
void set_default_printer(State& state, std::string queue) {
  // The notice is built on the worker because its wording depends on the result. A refusal uses
  // kNotAllowedDetail, and a success says whether only this user's choice or everyone's changed.
  platform::spawn_worker(
      "qiro-default-printer",
      [sender = state.message_sender, service = state.services.service, queue = std::move(queue)] {
        const std::string name = display_name(queue);
        const auto set = service->set_default(queue);
        Notice notice;
        if (!set) {
          notice = {"Could not change the preferred printer",
                    set.error().not_allowed ? std::string(kNotAllowedDetail)
                                            : name + " is still available; try again in a moment.",
                    false};
        } else if (set.value() == devices::PreferredScope::ThisUser) {
          notice = {"Preferred printer changed",
                    "New documents from your account will use " + name +
                        ". Changing it for everyone on this computer needs an administrator.",
                    true};
        } else {
          notice = {"Preferred printer changed",
                    "New documents will use " + name + " unless you choose another printer.", true};
        }
        sender.send(msg::OperationFinished{std::move(notice)});
      });
}

void set_printer_enabled(State& state, std::string queue, bool enabled) {
  NoticeTexts texts =
      enabled ? NoticeTexts{"Printer resumed", "Waiting documents can print now.",
                            "Could not resume printer",
                            "Nothing changed. Check the printer connection and try again."}
              : NoticeTexts{"Printer paused", "Documents will wait until you resume it.",
                            "Could not pause printer",
                            "Nothing changed. Check the printer connection and try again."};
  // Only pausing is marked, so the stop it causes is recorded as the user's own; resuming is not
  // marked.
  if (!enabled) {
    state.alert_ledger.caused_by_user("printer:" + queue + ":stopped",
                                      devices::AlertLedger::Clock::now());
  }
  start_operation_worker(state, "qiro-toggle-printer", std::move(texts),
                         [queue = std::move(queue), enabled](auto& service) {
                           return service.set_enabled(queue, enabled);
                         });
}

void cancel_job(State& state, std::string job_id) {
  // The cancel question is cleared first so a rebuilt queue view no longer asks about this job,
  // and job:<id> is marked before the worker starts.
  state.cancel_candidate.reset();
  state.alert_ledger.caused_by_user("job:" + job_id, devices::AlertLedger::Clock::now());
  start_operation_worker(
      state, "qiro-cancel-print-job",
      {"Document canceled", "It was removed from the printer.", "Could not cancel document",
       "The document may still print. Check the queue and try again.",
       "Only whoever sent this document, or an administrator, can cancel it. It may still "
       "print."},
      [job_id = std::move(job_id)](auto& service) { return service.cancel_job(job_id); });
}

void retry_job(State& state, std::string job_id) {
  state.alert_ledger.caused_by_user("job:" + job_id, devices::AlertLedger::Clock::now());
  start_operation_worker(
      state, "qiro-retry-print-job",
      {"Document sent again", "It is back in the print queue.", "Could not try again",
       "Check the printer, then try again.",
       "Only whoever sent this document, or an administrator, can send it again."},
      [job_id = std::move(job_id)](auto& service) { return service.retry_job(job_id); });
}

// The general kinds, one handler each.
void handle(State& state, msg::Refresh& /*message*/) {
  // The old notice is dropped and a loading view shown until the refresh finishes.
  state.notice.reset();
  set_content(state, views::loading_view());
  start_refresh(state);
}
void handle(State& state, msg::ReturnToDashboard& /*message*/) {
  // Clearing the page view also keeps operation_finished from routing a later result to the scan
  // view.
  state.current_page_view.reset();
  state.scan_in_progress = false;
  views::show_dashboard(state);
}
void handle(State& state, msg::OpenQueue& /*message*/) { open_queue(state); }
void handle(State& state, msg::OpenHistory& /*message*/) {
  if (state.snapshot) {
    set_snapshot_content(state, views::history_view(*state.snapshot, state.message_sender),
                         ScreenView::History);
  }
}
void handle(State& state, msg::OpenDiagnostics& /*message*/) {
  if (state.snapshot) {
    set_snapshot_content(state, views::diagnostics_view(*state.snapshot, state.message_sender),
                         ScreenView::Diagnostics);
  }
}
void handle(State& state, msg::DiscoverPrinters& /*message*/) { discover(state); }
void handle(State& state, msg::DiscoveryFinished& message) {
  set_content(state, views::add_printer_view(std::move(message.result), state.message_sender));
}
void handle(State& state, msg::AddPrinter& message) {
  add_printer(state, std::move(message.printer));
}
void handle(State& state, msg::OpenPrinter& message) {
  if (const auto* printer = find_printer(state, message.queue)) {
    set_snapshot_content(state, views::printer_controls_view(*printer, state.message_sender),
                         ScreenView::PrinterControls, message.queue);
  }
}
void handle(State& state, msg::SetDefaultPrinter& message) {
  set_default_printer(state, std::move(message.queue));
}
void handle(State& state, msg::SetPrinterEnabled& message) {
  set_printer_enabled(state, std::move(message.queue), message.enabled);
}
void handle(State& state, msg::AskCancelJob& message) {
  // The candidate is stored first; the rebuilt queue view then shows the cancel question for that
  // job.
  state.cancel_candidate = std::move(message.job_id);
  open_queue(state);
}
void handle(State& state, msg::CancelJob& message) { cancel_job(state, std::move(message.job_id)); }
void handle(State& state, msg::RetryJob& message) { retry_job(state, std::move(message.job_id)); }
void handle(State& state, msg::OperationFinished& message) {
  operation_finished(state, std::move(message.notice), message.printed_job);
}

// The view on screen built again from the new snapshot, if it is built from
// one; the notice, the cancel question and everything outside the snapshot
// stay as they are.
void rebuild_shown_view(State& state) {
  if (!state.snapshot) return;
  switch (state.shown_view) {
    case ScreenView::Dashboard:
      views::show_dashboard(state);
      break;
    case ScreenView::Queue:
      open_queue(state);
      break;
    case ScreenView::History:
      set_snapshot_content(state, views::history_view(*state.snapshot, state.message_sender),
                           ScreenView::History);
      break;
    case ScreenView::Diagnostics:
      set_snapshot_content(state, views::diagnostics_view(*state.snapshot, state.message_sender),
                           ScreenView::Diagnostics);
      break;
    case ScreenView::PrinterControls:
      // A missing printer in a list that loaded means it was removed, so the dashboard is shown;
      // if the list failed, the controls stay as they are.
      if (const auto* printer = find_printer(state, state.shown_printer)) {
        set_snapshot_content(state, views::printer_controls_view(*printer, state.message_sender),
                             ScreenView::PrinterControls, printer->name);
      } else if (state.snapshot->printers.ok()) {
        // The printer is gone.
        views::show_dashboard(state);
      }
      break;
    case ScreenView::Other:
    case ScreenView::Print:
    case ScreenView::Scan:
      // Not built from the snapshot: left as it is.
      break;
  }
}

void handle(State& state, msg::ServiceChanged& message) {
  const auto& notice = message.notice;
  // A refresh the user asked for is under way and will show the news.
  if (state.refresh_receiver) return;
  // Only a refresh notice, a scanner notice or a failed watch starts a quiet refresh; any other
  // notice is ignored.
  if (notice.refresh || notice.scanners || notice.state == devices::WatchState::Failed) {
    start_quiet_refresh(state);
  }
}
void handle(State& state, msg::QuietRefreshFinished& message) {
  // Cleared first, even when the result is then dropped, so the flag never stays set after a
  // result arrives.
  state.quiet_refresh_running = false;
  if (state.refresh_receiver) return;  // the user's own refresh wins
  // The snapshot is adopted before collect_alerts and the rebuild, which both read it.
  state.snapshot = std::move(message.snapshot);
  collect_alerts(state);
  rebuild_shown_view(state);
  // When quiet_refresh_again is set, another quiet refresh follows at once.
  if (state.quiet_refresh_again) start_quiet_refresh(state);
}

// The printing and scanning kinds are handled where their views live.
using printing::handle;
using scan::handle;

}  // namespace

// The using declarations above put the printing and scan handlers in the same overload set, so the
// generic lambda picks any of them by message type.
void dispatch(State& state, Message message) {
  // One overload per kind and no fallback: a kind without a handler does not
  // compile.
  std::visit([&](auto& kind) { handle(state, kind); }, message);
}

}  // namespace app
