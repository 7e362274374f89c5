/*
 * Keeps the State's view bookkeeping in step when content is replaced, and starts workers that
 * read the print and scan service. The setters build on one another: set_scan_content does the
 * shared replacement, set_content also ends page review, and set_snapshot_content then records
 * which snapshot view is shown. Workers capture a copy of the service handle and a sender, never
 * the State, and report through a oneshot receiver or the message channel.
 */
#include "state/state.hpp"

#include <optional>
#include <utility>

#include "platform/worker.hpp"

namespace app {

void set_scan_content(State& state, ui::WidgetPtr view) {
  state.content = std::move(view);
  // Marked as Other so that a late result or a quiet refresh does not rebuild this view as a
  // snapshot view; callers that know which view it is overwrite this afterwards.
  state.shown_view = ScreenView::Other;
  state.shown_printer.clear();
  state.content_replaced = true;
}

void set_snapshot_content(State& state, ui::WidgetPtr view, ScreenView shown, std::string printer) {
  // Must come first: set_content resets shown_view and shown_printer, so writing them before this
  // call would be undone.
  set_content(state, std::move(view));
  state.shown_view = shown;
  state.shown_printer = std::move(printer);
}

void set_content(State& state, ui::WidgetPtr view) {
  // Dropping the reviewed page is the only thing that separates this from set_scan_content, which
  // leaves current_page_view as it is.
  state.current_page_view.reset();
  set_scan_content(state, std::move(view));
}

void start_refresh(State& state) {
  auto [sender, receiver] = platform::oneshot<Snapshot>();
  const bool started = platform::spawn_worker(
      "qiro-orvane-refresh", [sender = std::move(sender), service = state.services.service] {
        // Each list is read to completion in this order; a failure of one
        // never hides the other two.
        auto printers = service->queues();
        auto jobs = service->jobs();
        auto scanners = service->scanners();
        sender.send(Snapshot{std::move(printers), std::move(jobs), std::move(scanners)});
      });
  // A worker that did not start will never send, so no receiver is kept waiting for it; a receiver
  // from an earlier refresh is dropped either way.
  if (started) {
    state.refresh_receiver = std::move(receiver);
  } else {
    state.refresh_receiver.reset();
  }
}

void start_quiet_refresh(State& state) {
  if (state.quiet_refresh_running) {
    state.quiet_refresh_again = true;
    return;
  }
  const bool started = platform::spawn_worker(
      "qiro-quiet-refresh", [sender = state.message_sender, service = state.services.service] {
        auto printers = service->queues();
        auto jobs = service->jobs();
        auto scanners = service->scanners();
        sender.send(msg::QuietRefreshFinished{
            Snapshot{std::move(printers), std::move(jobs), std::move(scanners)}});
      });
  // Stays false when the worker could not start, so the next change starts one instead of only
  // being noted.
  state.quiet_refresh_running = started;
  state.quiet_refresh_again = false;
}

namespace {

// The call's outcome: failed (refused or otherwise), or succeeded with the
// job it made, if any.
using OperationCall =
    std::function<platform::Result<std::optional<std::string>, devices::OperationError>(
        devices::PrintScanService&)>;

bool spawn_operation(const State& state, const std::string& thread_name, NoticeTexts texts,
                     OperationCall call) {
  return platform::spawn_worker(thread_name, [sender = state.message_sender,
                                              service = state.services.service,
                                              texts = std::move(texts),
                                              call = std::move(call)]() mutable {
    auto outcome = call(*service);
    // Releases the callable, and everything it captured, as soon as it has run, rather than when
    // the worker's lambda is destroyed.
    call = nullptr;
    if (!outcome.ok()) {
      sender.send(msg::OperationFinished{Notice{
          std::move(texts.failure_title),
          std::move(outcome.error().not_allowed ? texts.not_allowed_detail : texts.failure_detail),
          false}});
      return;
    }
    sender.send(msg::OperationFinished{
        Notice{std::move(texts.success_title), std::move(texts.success_detail), true},
        std::move(outcome.value())});
  });
}

}  // namespace

bool start_operation_worker(
    const State& state, const std::string& thread_name, NoticeTexts texts,
    std::function<devices::OperationStatus(devices::PrintScanService&)> call) {
  return spawn_operation(
      state, thread_name, std::move(texts),
      [call = std::move(call)](devices::PrintScanService& service)
          -> platform::Result<std::optional<std::string>, devices::OperationError> {
        // Adapts a call that makes no job to the shared result shape: success carries an empty job
        // id.
        auto done = call(service);
        if (!done.ok()) return platform::err(done.error());
        return std::optional<std::string>();
      });
}

bool start_printing_worker(const State& state, const std::string& thread_name, NoticeTexts texts,
                           std::function<devices::PrintedJob(devices::PrintScanService&)> call) {
  return spawn_operation(
      state, thread_name, std::move(texts),
      [call = std::move(call)](devices::PrintScanService& service)
          -> platform::Result<std::optional<std::string>, devices::OperationError> {
        auto job = call(service);
        if (!job.ok()) return platform::err(job.error());
        // Success carries the job the call made; a failed call's error is passed through
        // unchanged.
        return std::optional<std::string>(std::move(job.value()));
      });
}

}  // namespace app
