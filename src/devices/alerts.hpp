#pragma once
// What is worth telling the user outside the window: a document finished,
// failed or was held; a printer stopped or needs a hand; a supply ran low or
// out. Worked out from two successive snapshots, so each change is told once
// however often the lists are read, and never for what was already so when
// the application started.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devices/records.hpp"

namespace devices {

enum class AlertKind : std::uint8_t {
  DocumentFinished = 0,
  DocumentFailed = 1,
  DocumentHeld = 2,
  PrinterStopped = 3,
  PrinterNeedsAttention = 4,
  SupplyLow = 5,
  SupplyEmpty = 6,
};

struct Alert {
  AlertKind kind = AlertKind::DocumentFinished;
  // Names the condition: "job:Office_laser-3:finished",
  // "printer:Studio_printer:media-empty". The same condition has the same
  // key in every snapshot.
  std::string key;
  std::string queue;
  std::optional<std::string> job_id;
  // For printers: the reason keyword without its severity suffix
  // ("media-empty", "toner-low"), empty for a stopped printer.
  std::string reason;
  friend bool operator==(const Alert&, const Alert&) = default;
};

// The conditions of one snapshot, each once, in a stable order.
std::vector<Alert> alert_conditions(const std::vector<PrinterQueue>& printers,
                                    const std::vector<PrintJob>& jobs);

// Remembers what was told. Feed it every successful snapshot; a failed one
// must not be fed (its empty lists would make everything new again).
class AlertLedger {
 public:
  using Clock = std::chrono::steady_clock;

  // The conditions that are new since the previous snapshot, minus those the
  // user caused from the application. The first snapshot only sets the
  // baseline and returns nothing.
  std::vector<Alert> update(const std::vector<PrinterQueue>& printers,
                            const std::vector<PrintJob>& jobs, Clock::time_point now);

  // The user just did this in the application and sees its outcome there:
  // the condition `key` (or every condition whose key starts with `key` and
  // ":") is not told if it appears within `within`.
  void caused_by_user(const std::string& key, Clock::time_point now,
                      std::chrono::seconds within = std::chrono::seconds(60));

 private:
  bool expected(const std::string& key, Clock::time_point now) const;

  std::optional<std::set<std::string>> present_;
  std::map<std::string, Clock::time_point> expected_until_;
};

}  // namespace devices
