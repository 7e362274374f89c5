#include "state/state.hpp"

#include <utility>

#include "platform/worker.hpp"

namespace app {

void set_scan_content(State& state, ui::WidgetPtr view) {
  state.content = std::move(view);
  state.shown_view = ScreenView::Other;
  state.content_replaced = true;
  state.shown.reset();
}

void set_snapshot_content(State& state, ui::WidgetPtr view, ShownView shown) {
  set_content(state, std::move(view));
  state.shown = std::move(shown);
}

void set_content(State& state, ui::WidgetPtr view) {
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
  state.quiet_refresh_running = started;
  state.quiet_refresh_again = false;
}

bool start_operation_worker(
    const State& state, const std::string& thread_name, NoticeTexts texts,
    std::function<devices::OperationStatus(devices::PrintScanService&)> call) {
  return platform::spawn_worker(
      thread_name, [sender = state.message_sender, service = state.services.service,
                    texts = std::move(texts), call = std::move(call)]() mutable {
        const auto done = call(*service);
        call = nullptr;
        Notice notice =
            done ? Notice{std::move(texts.success_title), std::move(texts.success_detail), true}
                 : Notice{std::move(texts.failure_title),
                          std::move(done.error().not_allowed ? texts.not_allowed_detail
                                                             : texts.failure_detail),
                          false};
        sender.send(msg::OperationFinished{std::move(notice)});
      });
}

}  // namespace app
