// One service object used from several worker threads at once, as the
// application's refresh and operation workers do.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/channel.hpp"
#include "platform/worker.hpp"
#include "png_reader.hpp"
#include "sample_documents.hpp"
#include "service_test.hpp"

namespace orvane_test {
namespace {

// ServiceTest supplies fixture() and the shared service_ pointer used by every worker below.
class ConcurrentService : public ServiceTest {};

TEST_F(ConcurrentService, RefreshesPrintsAndScansRunTogether) {
  // A one-page sample PDF in the fixture directory, for the single print worker.
  const std::string pdf = write_sample_pdf(fixture().dir() + "/together.pdf", 1);
  // Every worker sends exactly one message, "" on success, so the main thread can count replies.
  auto [sender, receiver] = platform::channel<std::string>();
  constexpr int kRefreshers = 4;
  constexpr int kRounds = 5;
  // Accumulates what spawn_worker returns. The later check expects one per worker, i.e. that every
  // spawn succeeded.
  int started = 0;
  for (int worker = 0; worker < kRefreshers; ++worker) {
    // Each refresher gets its own copy of the service pointer and the sender, so it outlives this
    // loop iteration.
    started += platform::spawn_worker("qiro-orvane-refresh", [service = service_, sender] {
      for (int round = 0; round < kRounds; ++round) {
        auto printers = service->queues();
        auto jobs = service->jobs();
        auto scanners = service->scanners();
        // A round fails on any error, on fewer than three printers or on no scanners. It returns
        // early so that the worker still sends only one message.
        if (!printers.ok() || !jobs.ok() || !scanners.ok() || printers->size() < 3 ||
            scanners->empty()) {
          sender.send("refresh failed");
          return;
        }
      }
      sender.send("");
    });
  }
  started += platform::spawn_worker("qiro-print-document", [service = service_, sender, pdf] {
    const auto printed = service->print_document("Office_laser", pdf, 1, false);
    sender.send(printed.ok() ? "" : "print failed: " + printed.error().text);
  });
  for (int worker = 0; worker < 2; ++worker) {
    // Two scans of the same device at once test concurrent use of one scanner, not just one
    // service.
    started += platform::spawn_worker("qiro-scan-document", [service = service_, sender] {
      auto page = service->scan_page(
          "test:0", {150, devices::ColorMode::Color, devices::PaperSource::Flatbed});
      if (!page.ok()) {
        sender.send("scan failed: " + page.error());
        return;
      }
      const auto png = decode_png(page.value());
      // Decoding proves the returned bytes form a valid PNG, not just that the call succeeded.
      sender.send(png.error.empty() ? "" : "bad PNG: " + png.error);
    });
  }
  ASSERT_EQ(started, kRefreshers + 3);
  // Collects one reply per started worker, polling try_recv for up to 120 seconds each.
  for (int reply = 0; reply < started; ++reply) {
    std::optional<std::string> message;
    ASSERT_TRUE(eventually(
        [&] {
          auto received = receiver.try_recv();
          // Any status other than Value (nothing sent yet, for example) keeps eventually polling.
          if (received.status != platform::RecvStatus::Value) return false;
          message = std::move(received.value);
          return true;
        },
        std::chrono::seconds(120)));
    // A non-empty message is a worker's failure text, which EXPECT_EQ prints.
    EXPECT_EQ(*message, "");
  }
}

}  // namespace
}  // namespace orvane_test
