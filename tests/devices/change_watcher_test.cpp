// The watcher that keeps the application current by itself, driven by the
// in-memory service's scripted change events.

#include "devices/change_watcher.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/worker.hpp"
#include "support/in_memory_service.hpp"

namespace devices {
namespace {

using namespace std::chrono_literals;

// Keeps every notice the watcher hands out.
class Notices {
 public:
  ChangeWatcher::Sink sink() {
    return [this](ChangeNotice notice) {
      {
        std::lock_guard lock(mutex_);
        list_.push_back(std::move(notice));
      }
      arrived_.notify_all();
    };
  }
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return list_.size() >= count; });
  }
  std::vector<ChangeNotice> list() {
    std::lock_guard lock(mutex_);
    return list_;
  }
  std::size_t refreshes() {
    std::lock_guard lock(mutex_);
    return count_refreshes();
  }
  bool wait_for_refreshes(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return count_refreshes() >= count; });
  }

 private:
  std::size_t count_refreshes() const {
    return static_cast<std::size_t>(std::count_if(
        list_.begin(), list_.end(), [](const ChangeNotice& notice) { return notice.refresh; }));
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<ChangeNotice> list_;
};

ServiceEvent job_event(const std::string& id) {
  ServiceEvent event;
  event.kind = ServiceEventKind::JobCreated;
  event.queue = "Office_laser";
  event.job_id = id;
  return event;
}

WatchUpdate update_of(WatchState state, bool missed = false) {
  WatchUpdate update = WatchUpdate::of(state);
  update.missed = missed;
  return update;
}

// Scanner listings far apart, so they stay out of the way of other checks.
ChangeWatcherSettings quiet_settings() {
  ChangeWatcherSettings settings;
  settings.settle = 100ms;
  settings.fallback_interval = 200ms;
  settings.scanner_interval = 1h;
  return settings;
}

TEST(ChangeWatcher, ABurstOfEventsMakesOneRefreshOnNamedWorkers) {
  auto service = std::make_shared<support::InMemoryService>();
  Notices notices;
  platform::clear_started_workers();
  auto watcher = ChangeWatcher::start(service, notices.sink(), quiet_settings());
  ASSERT_TRUE(watcher);
  EXPECT_EQ(platform::started_workers(),
            (std::vector<std::string>{"qiro-watch-events", "qiro-watch"}));

  service->push_events({job_event("Office_laser-1")});
  service->push_events({job_event("Office_laser-2"), job_event("Office_laser-3")});
  ASSERT_TRUE(notices.wait_for(1));
  std::this_thread::sleep_for(300ms);  // nothing more comes of the burst
  const auto list = notices.list();
  ASSERT_EQ(list.size(), 1U);
  EXPECT_TRUE(list[0].refresh);
  EXPECT_FALSE(list[0].state);
  ASSERT_EQ(list[0].events.size(), 3U);
  EXPECT_EQ(list[0].events[2].job_id, "Office_laser-3");

  // Quiet service, no timed refresh: the watcher says nothing more.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(notices.list().size(), 1U);
}

TEST(ChangeWatcher, AFailureIsToldWithoutRefreshAndTheReturnWithOne) {
  auto service = std::make_shared<support::InMemoryService>();
  Notices notices;
  auto watcher = ChangeWatcher::start(service, notices.sink(), quiet_settings());
  service->push_update(update_of(WatchState::Failed));
  ASSERT_TRUE(notices.wait_for(1));
  service->push_update(update_of(WatchState::Watching, /*missed=*/true));
  ASSERT_TRUE(notices.wait_for(2));
  const auto list = notices.list();
  EXPECT_EQ(list[0].state, WatchState::Failed);
  EXPECT_FALSE(list[0].refresh);
  EXPECT_EQ(list[1].state, WatchState::Watching);
  EXPECT_TRUE(list[1].refresh);
}

TEST(ChangeWatcher, WithoutEventsItRefreshesOnATimerOnlyWhileVisible) {
  auto service = std::make_shared<support::InMemoryService>();
  service->fail("watch_changes", "operation not supported");
  Notices notices;
  auto watcher = ChangeWatcher::start(service, notices.sink(), quiet_settings());
  ASSERT_TRUE(notices.wait_for(1));
  EXPECT_EQ(notices.list()[0].state, WatchState::Refused);

  // 200 ms apart at the fastest: over 1 s, at most 5. And they keep coming:
  // at least two, waited for as long as a busy machine (or a sanitizer)
  // needs to deliver them.
  const std::size_t before = notices.refreshes();
  std::this_thread::sleep_for(1s);
  EXPECT_LE(notices.refreshes() - before, 5U);
  EXPECT_TRUE(notices.wait_for_refreshes(before + 2, 10s))
      << notices.refreshes() - before << " timed refreshes";

  // A refresh already on its way when the window hides may still land; none
  // may start after that.
  watcher->set_visible(false);
  std::this_thread::sleep_for(300ms);
  const std::size_t hidden_from = notices.refreshes();
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(notices.refreshes(), hidden_from);

  // Shown again: refreshes resume (the overdue one is due at once; the bound
  // leaves room for a busy machine).
  watcher->set_visible(true);
  EXPECT_TRUE(notices.wait_for(notices.list().size() + 1, 5s));
}

TEST(ChangeWatcher, ScannersAreListedAtTheirPaceAndOnlyChangesTold) {
  auto service = std::make_shared<support::InMemoryService>();
  service->set_scanners({{"test:0", "Flatbed"}});
  Notices notices;
  auto settings = quiet_settings();
  settings.scanner_interval = 200ms;
  auto watcher = ChangeWatcher::start(service, notices.sink(), settings);

  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(notices.list().empty());  // same scanners: nothing to tell
  service->set_scanners({{"test:0", "Flatbed"}, {"test:1", "Feeder"}});
  ASSERT_TRUE(notices.wait_for(1, 1s));
  const auto told = notices.list()[0];
  ASSERT_TRUE(told.scanners);
  EXPECT_EQ(told.scanners->size(), 2U);
  EXPECT_FALSE(told.refresh);

  // Hidden: no listing at all.
  watcher->set_visible(false);
  std::this_thread::sleep_for(50ms);
  const std::size_t listed = service->count_calls("scanners");
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(service->count_calls("scanners"), listed);
  // Overall, never more often than the interval allows (about 1.2 s so far).
  EXPECT_LE(listed, 8U);
}

TEST(ChangeWatcher, StopEndsTheWatchAndNothingArrivesAfter) {
  auto service = std::make_shared<support::InMemoryService>();
  Notices notices;
  auto watcher = ChangeWatcher::start(service, notices.sink(), quiet_settings());
  EXPECT_EQ(service->open_watches(), 1);
  watcher->stop();
  EXPECT_EQ(service->open_watches(), 0);
  service->push_events({job_event("Office_laser-1")});
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(notices.list().empty());
  watcher.reset();  // stopping twice is fine
}

}  // namespace
}  // namespace devices
