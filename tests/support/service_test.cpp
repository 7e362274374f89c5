/*
 * Support for the integration tests against the fixture's print and scan service. Each test gets a
 * fresh service with short timeouts, built after the queues are reset. The lookups below query a
 * fresh listing from that service each time instead of keeping one.
 */
#include "service_test.hpp"

#include <unistd.h>

#include <algorithm>

#include "devices/cups/queue_name.hpp"

namespace orvane_test {

devices::SystemSettings test_settings() {
  devices::SystemSettings settings;
  settings.printing.server.connect_timeout = std::chrono::milliseconds(2000);
  settings.printing.server.reply_timeout = std::chrono::milliseconds(3000);
  settings.printing.printer_timeout = std::chrono::milliseconds(3000);
  settings.scanning.list_timeout = std::chrono::milliseconds(10000);
  settings.scanning.scan_timeout = std::chrono::milliseconds(60000);
  settings.discovery.search_time = std::chrono::milliseconds(1000);
  // Reads of change events far more often than the scheduler's hint, so
  // tests wait for events in fractions of a second.
  settings.watching.longest_wait = std::chrono::milliseconds(200);
  settings.watching.retry_wait = std::chrono::milliseconds(300);
  return settings;
}

void ServiceTest::SetUp() {
  if (geteuid() != 0) {
    GTEST_SKIP() << "The integration tests run cupsd, avahi and IPP printers of their own, "
                    "which needs root; run them as root (CI does).";
  }
  // Resets before building the service, so the service sees the queues and the default the fixture
  // made.
  fixture().reset_queues();
  service_ = devices::make_system_service(test_settings());
}

void ServiceTest::TearDown() {
  // Skipped tests ran nothing against the fixture, which is never started without root.
  if (IsSkipped()) return;
  EXPECT_TRUE(fixture().alive("cupsd")) << "cupsd is not running";
}

devices::PrinterQueue ServiceTest::queue_named(const std::string& name) {
  auto queues = service_->queues();
  EXPECT_TRUE(queues.ok()) << (queues.ok() ? "" : queues.error());
  if (queues.ok()) {
    for (const auto& queue : queues.value()) {
      if (queue.name == name) return queue;
    }
  }
  ADD_FAILURE() << "no queue " << name;
  // A default-constructed queue lets the caller go on after the failure has been recorded.
  return {};
}

std::optional<devices::PrintJob> ServiceTest::job_with_id(const std::string& id) {
  auto jobs = service_->jobs();
  if (!jobs.ok()) return std::nullopt;
  for (const auto& job : jobs.value()) {
    if (job.id == id) return job;
  }
  return std::nullopt;
}

std::string ServiceTest::newest_job_on(const std::string& queue) {
  auto jobs = service_->jobs();
  std::string newest;
  int highest = 0;
  if (!jobs.ok()) return newest;
  for (const auto& job : jobs.value()) {
    // Ids without a job number count as 0 and are never chosen; when the queue has no job, or the
    // listing fails, the result is empty.
    const int number = devices::cups::job_number(job.id).value_or(0);
    if (job.printer == queue && number > highest) {
      highest = number;
      newest = job.id;
    }
  }
  return newest;
}

}  // namespace orvane_test
