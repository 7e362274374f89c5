// Change events from the real scheduler: documents sent and cancelled by
// other programs, a printer running out of paper, a scheduler that dies and
// comes back, and a server that does not offer subscriptions at all.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "devices/cups/connection.hpp"
#include "devices/cups/subscription_watch.hpp"
#include "sample_documents.hpp"
#include "service_test.hpp"

namespace orvane_test {
namespace {

using devices::ServiceEvent;
using devices::ServiceEventKind;
using devices::WatchState;
using devices::WatchUpdate;

// Reads a watch on a thread of its own, as the application's watcher does,
// and keeps every update for the test to wait on.
class WatchReader {
 public:
  explicit WatchReader(std::unique_ptr<devices::cups::SubscriptionWatch> watch)
      : watch_(std::move(watch)), thread_([this] { run(); }) {}
  ~WatchReader() {
    watch_->stop();
    thread_.join();
  }
  WatchReader(const WatchReader&) = delete;
  WatchReader& operator=(const WatchReader&) = delete;

  devices::cups::SubscriptionWatch& watch() { return *watch_; }

  bool wait_until(const std::function<bool(const std::vector<WatchUpdate>&)>& condition,
                  std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return condition(updates_); });
  }
  // Waits for an event that satisfies `match`.
  bool wait_for_event(const std::function<bool(const ServiceEvent&)>& match) {
    return wait_until([&](const std::vector<WatchUpdate>& updates) {
      for (const auto& update : updates) {
        for (const auto& event : update.events) {
          if (match(event)) return true;
        }
      }
      return false;
    });
  }
  bool wait_for_state(WatchState state, bool missed = false) {
    return wait_until([&](const std::vector<WatchUpdate>& updates) {
      return std::any_of(updates.begin(), updates.end(), [&](const WatchUpdate& update) {
        return update.state == state && (!missed || update.missed);
      });
    });
  }
  std::vector<WatchUpdate> updates() {
    std::lock_guard lock(mutex_);
    return updates_;
  }

 private:
  void run() {
    for (;;) {
      WatchUpdate update = watch_->next();
      const bool last = update.state == WatchState::Stopped;
      {
        std::lock_guard lock(mutex_);
        updates_.push_back(std::move(update));
      }
      arrived_.notify_all();
      if (last) return;
    }
  }

  std::unique_ptr<devices::cups::SubscriptionWatch> watch_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<WatchUpdate> updates_;
  std::thread thread_;
};

devices::cups::WatchSettings watch_settings() {
  const auto service = test_settings();
  devices::cups::WatchSettings settings = service.watching;
  settings.server = service.printing.server;
  return settings;
}

std::unique_ptr<WatchReader> start_watching(const devices::cups::WatchSettings& settings) {
  auto reader =
      std::make_unique<WatchReader>(std::make_unique<devices::cups::SubscriptionWatch>(settings));
  EXPECT_TRUE(eventually([&] { return reader->watch().subscription_id().has_value(); }))
      << "no subscription";
  return reader;
}

// The subscription as the scheduler knows it: its lease in seconds, or
// absent when the scheduler does not know the id.
std::optional<int> lease_on_server(int id) {
  auto connection = devices::cups::Connection::open(test_settings().printing.server);
  if (!connection) return std::nullopt;
  auto request = devices::cups::new_request(IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               "ipp://localhost/");
  ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id);
  auto response = connection->send(std::move(request), "/");
  if (!response) return std::nullopt;
  return devices::cups::integer_of(
      ippFindAttribute(response.value().get(), "notify-lease-duration", IPP_TAG_INTEGER));
}

// Sends a one-page PDF with `lp` as another program would; what lp printed.
// A PDF goes to the fixture's printers as it is: a text file would also
// depend on the text filter, which is not what these tests are about (and
// cupsd has, very rarely, refused text right after start-up).
std::string lp(const std::string& arguments) {
  const std::string pdf = fixture().dir() + "/watched.pdf";
  if (!std::filesystem::exists(pdf)) write_sample_pdf(pdf, 1);
  return run_command("lp " + arguments + " " + pdf);
}

// "request id is Office_laser-3 (1 file(s))" -> "Office_laser-3".
std::string submitted_job(const std::string& lp_output) {
  const std::string marker = "request id is ";
  const auto start = lp_output.find(marker);
  if (start == std::string::npos) return {};
  const auto end = lp_output.find(' ', start + marker.size());
  return lp_output.substr(start + marker.size(), end - start - marker.size());
}

class ServiceWatch : public ServiceTest {};

TEST_F(ServiceWatch, DocumentsSentAndCancelledElsewhereArriveAsEvents) {
  auto reader = start_watching(watch_settings());
  // Held, so it is still there to be cancelled.
  const std::string id = submitted_job(lp("-d Office_laser -H indefinite -t 'From elsewhere'"));
  ASSERT_FALSE(id.empty());

  EXPECT_TRUE(reader->wait_for_event([&](const ServiceEvent& event) {
    return event.kind == ServiceEventKind::JobCreated && event.job_id == id &&
           event.queue == "Office_laser" && event.job_title == "From elsewhere" &&
           event.job_state == devices::JobState::Held;
  }));

  run_command("cancel " + id);
  EXPECT_TRUE(reader->wait_for_event([&](const ServiceEvent& event) {
    return event.kind == ServiceEventKind::JobCompleted && event.job_id == id &&
           event.job_state == devices::JobState::Canceled;
  }));

  // Every update so far carried events and nothing was missed: the watch
  // does not wake its reader for empty reads.
  for (const auto& update : reader->updates()) {
    EXPECT_EQ(update.state, WatchState::Watching);
    EXPECT_FALSE(update.events.empty());
    EXPECT_FALSE(update.missed);
  }
}

TEST_F(ServiceWatch, WorksOverTheNetworkAsWithARemoteServer) {
  // Every request goes from here to the server's IPP port; nothing has to
  // reach back, so a remote scheduler is watched the same way.
  auto settings = watch_settings();
  settings.server.server = "127.0.0.1:" + fixture().value("ORVANE_FIXTURE_CUPS_PORT");
  auto reader = start_watching(settings);
  const std::string id = submitted_job(lp("-d Hallway_printer"));
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(reader->wait_for_event([&](const ServiceEvent& event) {
    return event.kind == ServiceEventKind::JobCreated && event.job_id == id;
  }));
}

TEST_F(ServiceWatch, APrinterOutOfPaperIsReportedWithItsReason) {
  auto reader = start_watching(watch_settings());
  // The supplies printer reports what this file says after its next document.
  {
    std::ofstream state(fixture().dir() + "/studio-printer-state");
    state << "STATE: +media-empty\n";
  }
  ASSERT_FALSE(submitted_job(lp("-d Studio_printer")).empty());
  EXPECT_TRUE(reader->wait_for_event([](const ServiceEvent& event) {
    return event.kind == ServiceEventKind::PrinterStateChanged && event.queue == "Studio_printer" &&
           // Reported with a severity suffix ("media-empty-warning").
           std::any_of(event.printer_state_reasons.begin(), event.printer_state_reasons.end(),
                       [](const std::string& reason) { return reason.starts_with("media-empty"); });
  }));
}

TEST_F(ServiceWatch, TheSubscriptionIsLeasedRenewedAndCancelledAtTheEnd) {
  auto settings = watch_settings();
  // Renewed at half time: 2 s of slack for a busy machine to renew in time.
  settings.lease = std::chrono::seconds(4);
  auto reader = start_watching(settings);
  const auto id = reader->watch().subscription_id();
  ASSERT_TRUE(id);
  EXPECT_EQ(lease_on_server(*id), 4);

  // Past two leases it still works, so it was renewed in time.
  std::this_thread::sleep_for(std::chrono::seconds(9));
  EXPECT_EQ(reader->watch().subscription_id(), id);
  EXPECT_TRUE(lease_on_server(*id));
  const std::string job = submitted_job(lp("-d Hallway_printer"));
  EXPECT_TRUE(
      reader->wait_for_event([&](const ServiceEvent& event) { return event.job_id == job; }));

  reader.reset();
  EXPECT_FALSE(lease_on_server(*id)) << "the subscription outlived its watch";
}

TEST_F(ServiceWatch, AKilledSchedulerIsReportedOnceThenTheWatchResubscribes) {
  auto reader = start_watching(watch_settings());
  ASSERT_TRUE(fixture().script("stop-cupsd"));
  ASSERT_TRUE(reader->wait_for_state(WatchState::Failed));
  // Several retries fail while it is down, but the failure is told once.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const auto during = reader->updates();
  EXPECT_EQ(std::count_if(during.begin(), during.end(),
                          [](const WatchUpdate& u) { return u.state == WatchState::Failed; }),
            1);

  ASSERT_TRUE(fixture().script("start-cupsd"));
  EXPECT_TRUE(reader->wait_for_state(WatchState::Watching, /*missed=*/true));
  // Events flow again, on whichever subscription the scheduler now has.
  const std::string job = submitted_job(lp("-d Office_laser"));
  ASSERT_FALSE(job.empty());
  EXPECT_TRUE(
      reader->wait_for_event([&](const ServiceEvent& event) { return event.job_id == job; }));
  EXPECT_TRUE(lease_on_server(reader->watch().subscription_id().value_or(0)));
}

TEST_F(ServiceWatch, AServerWithoutSubscriptionsIsRefusedOnce) {
  // An IPP Everywhere printer asked directly takes jobs but no subscriptions.
  auto settings = watch_settings();
  const std::string uri = fixture().value("ORVANE_FIXTURE_IPP2_URI");
  const auto host = uri.substr(std::string("ipp://").size());
  settings.server =
      devices::cups::ServerSettings{host.substr(0, host.find('/')), std::chrono::milliseconds(2000),
                                    std::chrono::milliseconds(3000)};
  WatchReader reader(std::make_unique<devices::cups::SubscriptionWatch>(settings));
  ASSERT_TRUE(reader.wait_for_state(WatchState::Refused))
      << (reader.updates().empty() ? "nothing" : reader.updates().front().error);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(reader.updates().size(), 1U);
  EXPECT_FALSE(reader.watch().subscription_id());
}

TEST_F(ServiceWatch, TheServiceHandsOutAWatchOnItsOwnScheduler) {
  auto watch = service_->watch_changes();
  ASSERT_TRUE(watch);
  std::thread reader([&] {
    const auto update = watch->next();
    EXPECT_EQ(update.state, WatchState::Watching);
    EXPECT_FALSE(update.events.empty());
  });
  const std::string job = submitted_job(lp("-d Office_laser"));
  EXPECT_FALSE(job.empty());
  reader.join();
  watch->stop();
  EXPECT_EQ(watch->next().state, WatchState::Stopped);
}

}  // namespace
}  // namespace orvane_test
