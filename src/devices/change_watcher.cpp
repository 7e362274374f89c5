/*
 * Runs the watch on two workers that share one mutex-guarded Shared block. read_events blocks on
 * the watch, queues events and state changes, and bumps generation so pace wakes. pace sleeps
 * until the settle time, the timed fallback or a scanner listing falls due. It then builds a
 * ChangeNotice and hands it to the sink with the lock released. start creates the watch before
 * spawning either worker. stop sets stopping, asks the watch to stop and waits for both workers
 * within a limit.
 */
#include "devices/change_watcher.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/worker.hpp"

namespace devices {

using Clock = std::chrono::steady_clock;

// Each worker lambda holds its own shared_ptr to this block, so it outlives the ChangeWatcher
// while a worker still runs.
struct ChangeWatcher::Shared {
  ServicePtr service;
  Sink sink;
  ChangeWatcherSettings settings;

  std::mutex mutex;
  std::condition_variable changed;
  WatchPtr watch;
  bool visible = true;
  bool stopping = false;
  bool events_done = false;
  bool pacing_done = false;
  // Handing a notice to the sink; stop() waits for it to return.
  bool delivering = false;

  // From the events worker to the pacing worker.
  std::vector<ServiceEvent> pending;
  // Set by the first event of a burst and cleared when the burst is delivered, so settle counts
  // from the earliest undelivered event.
  std::optional<Clock::time_point> pending_since;
  bool refresh_due = false;
  std::optional<WatchState> state_change;
  bool timed = false;  // the service refused events
  std::optional<Clock::time_point> next_timed;

  // Only the pacing worker touches it.
  ScannerRelist relist;
  // Counts changes made by other threads, so the pacing worker notices them.
  std::uint64_t generation = 0;

  explicit Shared(ChangeWatcherSettings s) : settings(s), relist(s.scanner_interval) {}

  void read_events();
  void pace();
};

void ChangeWatcher::Shared::read_events() {
  for (;;) {
    // next() is called without the mutex held, so stop() and set_visible can take the mutex while
    // this worker blocks.
    WatchUpdate update = watch->next();
    std::lock_guard lock(mutex);
    switch (update.state) {
      case WatchState::Watching:
        if (!update.events.empty() && !pending_since) pending_since = Clock::now();
        for (auto& event : update.events) pending.push_back(std::move(event));
        if (update.missed) {
          // Back after a failure: read everything now, not after settling.
          refresh_due = true;
          state_change = WatchState::Watching;
        }
        break;
      case WatchState::Failed:
        state_change = WatchState::Failed;
        break;
      case WatchState::Refused:
        state_change = WatchState::Refused;
        timed = true;
        // Refused turns on the timed fallback, which first falls due one fallback_interval from
        // now.
        next_timed = Clock::now() + settings.fallback_interval;
        break;
      case WatchState::Stopped:
        break;
    }
    // Bumped on every update, even one without events, so pace works out its wake time again.
    ++generation;
    if (update.state == WatchState::Stopped || stopping) {
      // Destroying the watch here, on this worker, cancels the subscription.
      watch.reset();
      events_done = true;
      changed.notify_all();
      return;
    }
    changed.notify_all();
  }
}

void ChangeWatcher::Shared::pace() {
  std::unique_lock lock(mutex);
  for (;;) {
    // Sleep until the earliest thing that can fall due, or until anything
    // changes (then work out the earliest again).
    std::optional<Clock::time_point> wake;
    // Keeps the smallest candidate time. With no candidate, the wait below lasts until something
    // changes.
    const auto earliest = [&](Clock::time_point at) { wake = wake ? std::min(*wake, at) : at; };
    const auto now_before = Clock::now();
    if (pending_since) earliest(*pending_since + settings.settle);
    if (timed && visible && next_timed) earliest(*next_timed);
    if (visible) earliest(now_before + relist.wait(now_before));
    // The predicate compares against the generation seen before sleeping, so any change by another
    // thread during the sleep ends the wait.
    const std::uint64_t seen = generation;
    const auto woken = [&] {
      return stopping || generation != seen || refresh_due || state_change.has_value();
    };
    if (wake) {
      changed.wait_until(lock, *wake, woken);
    } else {
      changed.wait(lock, woken);
    }
    if (stopping) break;

    const auto now = Clock::now();
    ChangeNotice notice;
    if (state_change) {
      notice.state = state_change;
      state_change.reset();
    }
    // With settle at 250 ms and a first event at t, the burst goes out at t+250 ms at the
    // earliest. A refresh_due flushes the burst at once instead.
    if (pending_since && (refresh_due || now >= *pending_since + settings.settle)) {
      notice.refresh = true;
      notice.events = std::move(pending);
      pending.clear();
      pending_since.reset();
    }
    if (refresh_due) {
      notice.refresh = true;
      refresh_due = false;
    }
    // The next due time counts from now, not from the missed one. After a hidden spell, the
    // fallback therefore fires once rather than once for each skipped interval.
    if (timed && visible && next_timed && now >= *next_timed) {
      notice.refresh = true;
      next_timed = now + settings.fallback_interval;
    }
    const bool list_scanners = visible && relist.due(now);
    // With nothing to tell, the loop goes back to sleep without calling the service or the sink.
    if (!notice.refresh && !notice.state && !list_scanners) continue;

    delivering = true;
    // The listing and the sink run unlocked, so the events worker keeps queuing meanwhile.
    // delivering tells stop() that a hand-off is under way.
    lock.unlock();
    if (list_scanners) {
      auto listed = service->scanners();
      if (!listed.ok()) {
        // A failed listing is no change; the next one is still paced.
        relist.tried(Clock::now());
      } else if (relist.listed(Clock::now(), listed.value())) {
        notice.scanners = std::move(listed.value());
      }
    }
    if (notice.refresh || notice.state || notice.scanners) {
      // stop() waits for this to return, so nothing arrives after it.
      sink(std::move(notice));
    }
    lock.lock();
    delivering = false;
    changed.notify_all();
  }
  pacing_done = true;
  changed.notify_all();
}

std::shared_ptr<ChangeWatcher> ChangeWatcher::start(ServicePtr service, Sink sink,
                                                    ChangeWatcherSettings settings, bool visible) {
  auto shared = std::make_shared<Shared>(settings);
  shared->service = std::move(service);
  shared->sink = std::move(sink);
  shared->visible = visible;
  shared->watch = shared->service->watch_changes();
  // Without a watch, no worker is started and the caller gets an empty pointer.
  if (!shared->watch) return nullptr;
  if (!platform::spawn_worker("qiro-watch-events", [shared] { shared->read_events(); })) {
    return nullptr;
  }
  if (!platform::spawn_worker("qiro-watch", [shared] { shared->pace(); })) {
    // The events worker is already running, so a temporary watcher stops it before the empty
    // result is returned. Its stop() can finish because delivering stays false when pace never
    // ran.
    std::shared_ptr<ChangeWatcher> half(new ChangeWatcher(shared));
    half->stop();
    return nullptr;
  }
  return std::shared_ptr<ChangeWatcher>(new ChangeWatcher(std::move(shared)));
}

ChangeWatcher::~ChangeWatcher() { stop(); }

void ChangeWatcher::set_visible(bool visible) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->visible = visible;
    // Bumping generation wakes pace so it works out its wake time with the new visibility.
    ++shared_->generation;
  }
  shared_->changed.notify_all();
}

void ChangeWatcher::stop(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  if (!shared_->stopping) {
    shared_->stopping = true;
    // Asks the watch to stop; read_events then sees stopping after its next update and exits.
    if (shared_->watch) shared_->watch->stop();
    shared_->changed.notify_all();
  }
  const auto deadline = Clock::now() + limit;
  shared_->changed.wait_until(lock, deadline, [&] {
    // Done once the events worker has finished and pace has either finished or is outside a
    // hand-off. When the limit passes first, stop simply returns.
    return shared_->events_done && (shared_->pacing_done || !shared_->delivering);
  });
}

}  // namespace devices
