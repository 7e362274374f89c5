/*
 * Turns the alerts devices::AlertLedger reports for a new snapshot into DesktopAlerts with a
 * title, a sentence for the user and the view the notification opens. collect_alerts runs only
 * when the snapshot holds both printers and jobs. It appends the worded alerts to
 * state.desktop_alerts and hands the whole queue to alert_sink when one is set.
 */
#include "app/alerts.hpp"

#include <utility>

#include "views/condition_guidance.hpp"

namespace app {
namespace {

// Falls back to "A document" when the job list failed or no job has that id; an alert without a
// job id is looked up as the empty id.
std::string job_title_in(const Snapshot& snapshot, const std::string& job_id) {
  if (snapshot.jobs.ok()) {
    for (const auto& job : snapshot.jobs.value()) {
      if (job.id == job_id) return devices::job_display_title(job);
    }
  }
  return "A document";
}

// The last field names the view to open: "history", "queue", or "printer:" followed by the queue
// name.
DesktopAlert word(const devices::Alert& alert, const Snapshot& snapshot) {
  const std::string printer = devices::display_name(alert.queue);
  const std::string to_printer = "printer:" + alert.queue;
  switch (alert.kind) {
    case devices::AlertKind::DocumentFinished:
      return {
          alert.key, "Document printed",
          job_title_in(snapshot, alert.job_id.value_or("")) + " was printed on " + printer + ".",
          "history"};
    case devices::AlertKind::DocumentFailed:
      return {alert.key, "Document did not print",
              job_title_in(snapshot, alert.job_id.value_or("")) + " stopped on " + printer +
                  ". Open the queue to try again.",
              "queue"};
    case devices::AlertKind::DocumentHeld:
      return {alert.key, "Document is waiting",
              job_title_in(snapshot, alert.job_id.value_or("")) + " is held on " + printer + ".",
              "queue"};
    case devices::AlertKind::PrinterStopped:
      return {alert.key, printer + " stopped", "Documents will wait until it is resumed.",
              to_printer};
    case devices::AlertKind::PrinterNeedsAttention:
      return {alert.key, printer + " needs attention",
              std::string(views::condition_advice(alert.reason)), to_printer};
    case devices::AlertKind::SupplyLow:
      return {alert.key, printer + " is running low",
              "A supply is running low; printing can usually continue for now.", to_printer};
    case devices::AlertKind::SupplyEmpty:
      return {alert.key, printer + " is out of a supply", "Replace the empty supply to continue.",
              to_printer};
  }
  // Reached only for a kind outside the listed cases; the title is then just the printer name.
  return {alert.key, printer, "", to_printer};
}

}  // namespace

void collect_alerts(State& state) {
  if (!state.snapshot || !state.snapshot->printers.ok() || !state.snapshot->jobs.ok()) return;
  const auto alerts =
      state.alert_ledger.update(state.snapshot->printers.value(), state.snapshot->jobs.value(),
                                devices::AlertLedger::Clock::now());
  for (const auto& alert : alerts) state.desktop_alerts.push_back(word(alert, *state.snapshot));
  if (state.alert_sink && !state.desktop_alerts.empty()) {
    // std::exchange hands over the batch and leaves the queue empty, so the same alerts are not
    // sent twice; without a sink they keep collecting.
    state.alert_sink(std::exchange(state.desktop_alerts, {}));
  }
}

}  // namespace app
