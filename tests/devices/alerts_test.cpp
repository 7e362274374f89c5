// Which changes between two snapshots are told to the user, and that each is
// told once.

#include "devices/alerts.hpp"

#include <gtest/gtest.h>

namespace devices {
namespace {

using namespace std::chrono_literals;
using Clock = AlertLedger::Clock;

// Builds a queue with only a name, state and reasons set. The rest stays at PrinterQueue's
// defaults, so each test sets just what its alerts depend on.
PrinterQueue printer(const std::string& name, PrinterState state = PrinterState::Idle,
                     std::vector<std::string> reasons = {}) {
  PrinterQueue queue;
  queue.name = name;
  queue.state = state;
  queue.state_reasons = std::move(reasons);
  return queue;
}

// The printer is the id up to its last '-', so "Office_laser-1" gives "Office_laser". An id with
// no '-' makes rfind return npos, and substr then keeps the whole id.
PrintJob job(const std::string& id, std::optional<JobState> state) {
  PrintJob job;
  job.id = id;
  job.printer = id.substr(0, id.rfind('-'));
  job.state = state;
  return job;
}

// Keeps only the keys, in order, so that the expectations check which alerts came and in what
// sequence.
std::vector<std::string> keys(const std::vector<Alert>& alerts) {
  std::vector<std::string> out;
  for (const Alert& alert : alerts) out.push_back(alert.key);
  return out;
}

// The test expects severity suffixes to be dropped, so that "media-empty-warning" and
// "media-empty-report" become one "media-empty" alert. It also expects no reason alerts for
// "paused" or "cups-waiting-for-job", and only Completed, Aborted, Stopped and Held jobs to be
// told.
TEST(AlertConditions, NameEachConditionOnceWithoutItsSeverity) {
  PrinterQueue studio = printer("Studio_printer", PrinterState::Stopped,
                                {"media-empty-warning", "media-empty-report", "toner-low-report",
                                 "marker-supply-empty-error", "paused", "cups-waiting-for-job"});
  // A marker at level 0 is expected to give its own "supply-empty:Black" alert. Cyan at 40 gives
  // nothing.
  studio.markers = std::vector<Marker>{{"Black", std::nullopt, 0}, {"Cyan", std::nullopt, 40}};
  // An Unreachable printer is expected to be keyed "offline" under the PrinterNeedsAttention kind.
  const PrinterQueue hallway = printer("Hallway_printer", PrinterState::Unreachable);
  const PrinterQueue office = printer("Office_laser", PrinterState::Processing, {"media-jam"});

  // Expected order: printers as passed, each one's state alert before its reason alerts, then jobs
  // in the order given. Canceled, Processing, Pending and state-less jobs yield nothing.
  const auto alerts = alert_conditions(
      {studio, hallway, office},
      {job("Office_laser-1", JobState::Completed), job("Office_laser-2", JobState::Aborted),
       job("Office_laser-3", JobState::Stopped), job("Office_laser-4", JobState::Held),
       job("Office_laser-5", JobState::Canceled), job("Office_laser-6", JobState::Processing),
       job("Office_laser-7", JobState::Pending), job("Office_laser-8", std::nullopt)});

  EXPECT_EQ(keys(alerts), (std::vector<std::string>{
                              "printer:Studio_printer:stopped",
                              "printer:Studio_printer:media-empty",
                              "printer:Studio_printer:toner-low",
                              "printer:Studio_printer:marker-supply-empty",
                              "printer:Studio_printer:supply-empty:Black",
                              "printer:Hallway_printer:offline",
                              "printer:Office_laser:media-jam",
                              "job:Office_laser-1:finished",
                              "job:Office_laser-2:failed",
                              "job:Office_laser-3:failed",
                              "job:Office_laser-4:held",
                          }));
  // Parallel to the keys above: "toner-low" counts as SupplyLow, while the marker-supply-empty
  // reason and the empty Black marker are both SupplyEmpty.
  const AlertKind expected[] = {
      AlertKind::PrinterStopped,
      AlertKind::PrinterNeedsAttention,
      AlertKind::SupplyLow,
      AlertKind::SupplyEmpty,
      AlertKind::SupplyEmpty,
      AlertKind::PrinterNeedsAttention,
      AlertKind::PrinterNeedsAttention,
      AlertKind::DocumentFinished,
      AlertKind::DocumentFailed,
      AlertKind::DocumentFailed,
      AlertKind::DocumentHeld,
  };
  // ASSERT rather than EXPECT, so the indexed loop below cannot read past either array.
  ASSERT_EQ(alerts.size(), std::size(expected));
  // Streaming i names the failing position in the test output.
  for (std::size_t i = 0; i < alerts.size(); ++i) EXPECT_EQ(alerts[i].kind, expected[i]) << i;
  // The reason field carries the keyword without its severity suffix.
  EXPECT_EQ(alerts[1].reason, "media-empty");
  // Job alerts carry the job id and the queue taken from the job's printer field.
  EXPECT_EQ(alerts[7].job_id, "Office_laser-1");
  EXPECT_EQ(alerts[7].queue, "Office_laser");
}

TEST(AlertLedger, TellsEachNewConditionOnceAndNothingFromTheStart) {
  AlertLedger ledger;
  // Later updates pass this base plus a few seconds or minutes, so the ledger sees time moving
  // forward.
  const auto t0 = Clock::time_point{} + 1h;
  // Already so when the application started: not told.
  const std::vector<PrintJob> history = {job("Office_laser-1", JobState::Completed)};
  // The first update only records a baseline: toner-low and the already completed job were present
  // from the start and are not told.
  EXPECT_TRUE(ledger
                  .update({printer("Studio_printer", PrinterState::Idle, {"toner-low-report"})},
                          history, t0)
                  .empty());

  // A job finishes and paper runs out: both told, once each.
  std::vector<PrintJob> jobs = history;
  // Only this job is new relative to the baseline, so only it is expected to be told.
  jobs.push_back(job("Office_laser-2", JobState::Completed));
  const std::vector<PrinterQueue> empty_tray = {
      printer("Studio_printer", PrinterState::Idle, {"toner-low-report", "media-empty-report"})};
  // The printer alert comes before the job alert, in the same order alert_conditions produces.
  EXPECT_EQ(keys(ledger.update(empty_tray, jobs, t0 + 1s)),
            (std::vector<std::string>{"printer:Studio_printer:media-empty",
                                      "job:Office_laser-2:finished"}));
  // An identical snapshot a second later repeats nothing: the ledger remembers what it has already
  // told.
  EXPECT_TRUE(ledger.update(empty_tray, jobs, t0 + 2s).empty());
  // A change of severity is the same condition.
  const std::vector<PrinterQueue> warning = {
      printer("Studio_printer", PrinterState::Idle, {"toner-low-report", "media-empty-warning"})};
  // Switching media-empty from report to warning keeps the same key, so it counts as the condition
  // that was already told.
  EXPECT_TRUE(ledger.update(warning, jobs, t0 + 3s).empty());

  // Paper added, then out again: a new occurrence, told again.
  EXPECT_TRUE(ledger
                  .update({printer("Studio_printer", PrinterState::Idle, {"toner-low-report"})},
                          jobs, t0 + 4s)
                  .empty());
  // Media-empty vanished at t0 + 4s, so its return here is a new occurrence and is told again.
  EXPECT_EQ(keys(ledger.update(warning, jobs, t0 + 5s)),
            std::vector<std::string>{"printer:Studio_printer:media-empty"});
}

TEST(AlertLedger, WhatTheUserDidInTheApplicationIsNotTold) {
  AlertLedger ledger;
  const auto t0 = Clock::time_point{} + 1h;
  // A baseline with both printers idle and no jobs, so the stops below are changes.
  ledger.update({printer("Studio_printer"), printer("Office_laser")}, {}, t0);

  // Pausing a printer and printing a document from the window.
  ledger.caused_by_user("printer:Studio_printer:stopped", t0);
  // A key naming only the job, with no condition suffix, suppresses both the held state and the
  // later completion of that job.
  ledger.caused_by_user("job:Office_laser-3", t0);
  // Both printers stop, but only Office_laser is expected: Studio_printer's stop was announced as
  // the user's own.
  const std::vector<PrinterQueue> paused = {printer("Studio_printer", PrinterState::Stopped),
                                            printer("Office_laser", PrinterState::Stopped)};
  EXPECT_EQ(keys(ledger.update(paused, {job("Office_laser-3", JobState::Held)}, t0 + 1s)),
            std::vector<std::string>{"printer:Office_laser:stopped"});
  // The completion is also covered by the job-level expectation registered at t0.
  EXPECT_TRUE(ledger.update(paused, {job("Office_laser-3", JobState::Completed)}, t0 + 2s).empty());

  // An expectation does not last: long after, the same printer stopping by
  // itself is told.
  ledger.update({printer("Studio_printer"), printer("Office_laser")}, {}, t0 + 3s);
  // The printers went idle at t0 + 3s, so this stop is a new occurrence. Two minutes after t0, the
  // user expectation no longer suppresses it. Office_laser is absent from this snapshot and
  // produces no alert.
  EXPECT_EQ(keys(ledger.update({printer("Studio_printer", PrinterState::Stopped)}, {}, t0 + 2min)),
            std::vector<std::string>{"printer:Studio_printer:stopped"});
}

}  // namespace
}  // namespace devices
