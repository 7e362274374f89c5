#pragma once
// Keeps the application's picture of the print service current by itself:
// reads the service's change events on a worker, folds a burst of them into
// one refresh, falls back to a slow timed refresh (only while the window is
// visible) when the service offers no events, and notices a scanner that
// appears or goes away without listing more often than every 30 s.
//
// Two long-lived workers: "qiro-watch-events" waits on the service's watch,
// "qiro-watch" paces and hands notices to the sink (on its own thread; the
// application turns them into messages).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "devices/events.hpp"
#include "devices/service.hpp"

namespace devices {

struct ChangeNotice {
  // Read the lists again: changes arrived, the service is back after a
  // failure (changes may have been missed), or the timed fallback is due.
  bool refresh = false;
  // A watch state change worth showing: Failed, Refused, or Watching again.
  std::optional<WatchState> state;
  // What arrived since the last notice, in order (for alerts).
  std::vector<ServiceEvent> events;
  // The scanners, when a listing differs from the one before.
  std::optional<std::vector<Scanner>> scanners;
  friend bool operator==(const ChangeNotice&, const ChangeNotice&) = default;
};

struct ChangeWatcherSettings {
  // Events closer together than this make one refresh.
  std::chrono::milliseconds settle{250};
  // The timed fallback: never faster than this, and never while hidden.
  std::chrono::milliseconds fallback_interval{5000};
  std::chrono::milliseconds scanner_interval = kScannerRelistInterval;
};

class ChangeWatcher {
 public:
  using Sink = std::function<void(ChangeNotice)>;

  // Starts watching; empty when the workers could not be started.
  static std::shared_ptr<ChangeWatcher> start(ServicePtr service, Sink sink,
                                              ChangeWatcherSettings settings = {},
                                              bool visible = true);
  ~ChangeWatcher();
  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;

  // Any thread. While hidden, no timed refresh and no scanner listing.
  void set_visible(bool visible);

  // Any thread. Ends both workers, cancelling the service's subscription;
  // waits up to `limit` for that, so a closing program leaves none behind.
  // No notice is handed out after it returns. Not from within the sink.
  void stop(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

  struct Shared;

 private:
  explicit ChangeWatcher(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

}  // namespace devices
