#pragma once
// Changes the print service reports by itself (a document sent from another
// program, a job finishing, a printer running out of paper), so the
// application can refresh without being asked and without polling the lists.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/records.hpp"

namespace devices {

enum class ServiceEventKind : std::uint8_t {
  PrinterStateChanged = 0,
  PrinterConfigChanged = 1,
  PrinterAdded = 2,
  PrinterDeleted = 3,
  JobCreated = 4,
  JobProgress = 5,
  JobStateChanged = 6,
  JobCompleted = 7,
};

// What the service said with the event; absent fields were not reported.
struct ServiceEvent {
  ServiceEventKind kind = ServiceEventKind::PrinterStateChanged;
  std::string queue;
  std::optional<PrinterState> printer_state;
  std::vector<std::string> printer_state_reasons;
  std::optional<std::string> job_id;  // "QUEUE-N", as in PrintJob::id
  std::optional<std::string> job_title;
  std::optional<JobState> job_state;
  std::vector<std::string> job_state_reasons;
  friend bool operator==(const ServiceEvent&, const ServiceEvent&) = default;
};

enum class WatchState : std::uint8_t {
  // Subscribed; `events` holds what arrived since the last update.
  Watching = 0,
  // The service cannot be reached; the watch keeps trying and reports
  // Watching again (with `missed`) once it is back.
  Failed = 1,
  // The service does not offer change events: refresh on a timer instead.
  Refused = 2,
  // stop() was called; nothing more will come.
  Stopped = 3,
};

struct WatchUpdate {
  WatchState state = WatchState::Watching;
  std::vector<ServiceEvent> events;
  // Events may have been lost (the service was away, its subscription had
  // to be made again, or it dropped old events): read everything again.
  bool missed = false;
  // The service's own words (for logs, never shown to the user).
  std::string error;

  static WatchUpdate of(WatchState state, std::string error = {}) {
    WatchUpdate update;
    update.state = state;
    update.error = std::move(error);
    return update;
  }
};

// One subscription to the service's changes, read by one worker thread.
class ServiceWatch {
 public:
  virtual ~ServiceWatch() = default;
  // Blocks until events arrive, the service fails (reported once per
  // outage) or comes back, refuses to report changes, or stop() is called.
  virtual WatchUpdate next() = 0;
  // Safe from any thread: a waiting next() returns Stopped soon after.
  virtual void stop() = 0;
};

using WatchPtr = std::unique_ptr<ServiceWatch>;

// The least time between two listings of the scanners made only to notice
// one appearing or disappearing: listing wakes the USB bus and the disks.
inline constexpr std::chrono::seconds kScannerRelistInterval{30};

// Decides when the scanners may be listed again to notice a change, and
// whether a new listing differs from the last one.
class ScannerRelist {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ScannerRelist(std::chrono::milliseconds least_interval = kScannerRelistInterval)
      : least_interval_(least_interval) {}

  // True when no listing was recorded within the interval before `now`.
  bool due(Clock::time_point now) const;
  // How long until due() turns true (zero when it is).
  std::chrono::milliseconds wait(Clock::time_point now) const;
  // Records a listing (made for any reason); true when the set of scanners
  // differs from the previous listing. The first listing is not a change.
  bool listed(Clock::time_point now, const std::vector<Scanner>& scanners);
  // Records a listing that failed: paced like one, but no change.
  void tried(Clock::time_point now) { last_ = now; }

 private:
  std::chrono::milliseconds least_interval_;
  std::optional<Clock::time_point> last_;
  std::optional<std::vector<std::string>> ids_;
};

}  // namespace devices
