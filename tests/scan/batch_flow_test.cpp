// One press of "Scan page" with the feeder, through the root widget: the
// pages join the document as they arrive, their text is read while the
// feeder goes on, a stop keeps what was scanned, and a fault names its page.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/worker.hpp"
#include "scan/batch.hpp"
#include "scan_fixture.hpp"

namespace scan {
namespace {

using scantest::Fixture;

// Pages told apart by their width.
std::vector<devices::Bytes> pages_of_widths(std::initializer_list<std::uint32_t> widths) {
  std::vector<devices::Bytes> pages;
  for (const std::uint32_t width : widths) {
    pages.push_back(scantest::png_of(scantest::numbered_image(width, 30)));
  }
  return pages;
}

std::vector<std::uint32_t> widths(const app::State& state) {
  std::vector<std::uint32_t> out;
  for (const auto& page : state.scanned_pages) out.push_back(page.width);
  return out;
}

void choose_feeder(Fixture& f) { ASSERT_TRUE(ui::select(f.view(), "orvane.scan.source", 1)); }

TEST(FeederBatch, OnePressAppendsEveryPageInOrderAndReadsTheirText) {
  Fixture f;
  f.service->batch_pages = pages_of_widths({40, 41, 42, 43});
  f.open_scan();
  f.scan_page();  // a flatbed page already in the document
  f.press("orvane.scan.again");
  choose_feeder(f);
  platform::clear_started_workers();
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
  EXPECT_EQ(widths(f.state()), (std::vector<std::uint32_t>{40, 40, 41, 42, 43}));
  EXPECT_EQ(f.service->calls().back(), "scan_batch scanner0 1");
  // The batch's first page comes up for review; no notice for a full batch.
  EXPECT_TRUE(f.shows("Page 2 of 5"));
  EXPECT_FALSE(f.state().notice);

  // Each page's text is read once, in order, by one worker beside the scan.
  ASSERT_TRUE(f.pump_until([&] {
    for (const auto& page : f.state().scanned_pages) {
      if (page.recognition_running) return false;
    }
    return true;
  }));
  for (const auto& page : f.state().scanned_pages) EXPECT_NE(page.status_text, kReadingText);
  // The page under review is decoded from its file by a worker of its own.
  // The recognizer is started from the batch's worker, so either may be
  // recorded first.
  auto workers = platform::started_workers();
  std::sort(workers.begin(), workers.end());
  EXPECT_EQ(workers,
            (std::vector<std::string>{"qiro-decode-scanned-page", "qiro-recognize-scanned-page",
                                      "qiro-scan-document"}));
}

TEST(FeederBatch, StopEndsAfterThePageInFlightAndKeepsEveryPage) {
  Fixture f;
  f.service->batch_pages = pages_of_widths({40, 41, 42, 43, 44, 45});
  f.service->hold_after_pages = 3;
  f.open_scan();
  choose_feeder(f);
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return f.state().scanned_pages.size() == 3; }));
  // Still on the settings face: the count grows, the next page is named.
  EXPECT_TRUE(f.shows("3 pages captured — new scans will be added"));
  EXPECT_TRUE(f.shows("Scanning page 4…"));
  EXPECT_FALSE(f.has_control("orvane.scan.start"));
  f.press("orvane.scan.stop");
  EXPECT_TRUE(f.shows("Stopping after this page…"));
  EXPECT_FALSE(f.has_control("orvane.scan.stop"));
  f.service->release();
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
  EXPECT_EQ(widths(f.state()), (std::vector<std::uint32_t>{40, 41, 42}));
  ASSERT_TRUE(f.state().notice);
  EXPECT_EQ(f.state().notice->title, "Scanning stopped");
  EXPECT_EQ(f.state().notice->detail, "Every page scanned so far was kept.");
  EXPECT_TRUE(f.shows("Page 1 of 3"));
}

TEST(FeederBatch, AFaultOnALaterPageKeepsThePagesBeforeItAndNamesIt) {
  Fixture f;
  f.service->batch_pages = pages_of_widths({40, 41});
  f.service->batch_end = {devices::BatchEnd::Failed, 0, 0, "The document feeder is jammed."};
  f.open_scan();
  choose_feeder(f);
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
  EXPECT_EQ(widths(f.state()), (std::vector<std::uint32_t>{40, 41}));
  ASSERT_TRUE(f.state().notice);
  EXPECT_EQ(f.state().notice->title, "Scanning stopped at page 3");
  EXPECT_EQ(f.state().notice->detail,
            "The pages before it were kept. Check the feeder, then scan page 3 and the rest "
            "again.");
  EXPECT_FALSE(f.state().notice->succeeded);
  EXPECT_TRUE(f.shows("Page 1 of 2"));
}

TEST(FeederBatch, NoPageAtAllIsTheUsualScanFailure) {
  Fixture f;
  f.service->fail("scan_page", "There are no documents in the feeder.");
  f.open_scan();
  choose_feeder(f);
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
  EXPECT_TRUE(f.state().scanned_pages.empty());
  ASSERT_TRUE(f.state().notice);
  EXPECT_EQ(f.state().notice->title, "Could not scan this page");
  EXPECT_TRUE(f.has_control("orvane.scan.start")) << "back on the settings face";
}

TEST(FeederBatch, ReopeningTheScanViewDropsTheBatchButKeepsItsPages) {
  Fixture f;
  f.service->batch_pages = pages_of_widths({40, 41, 42});
  f.service->hold_after_pages = 1;
  f.open_scan();
  choose_feeder(f);
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return f.state().scanned_pages.size() == 1; }));
  f.dispatch(app::msg::OpenScan{});
  f.service->release();
  // The old batch stops after its page in flight and nothing more of it
  // arrives; the page already scanned was never saved, so it stays.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  f.pump_until([&] { return std::chrono::steady_clock::now() > settle; });
  EXPECT_EQ(f.state().scanned_pages.size(), 1u);
  EXPECT_FALSE(f.state().scan_in_progress);
  EXPECT_TRUE(f.has_control("orvane.scan.start")) << "on the settings face";
  EXPECT_TRUE(f.has_control("orvane.scan.discard"));
}

}  // namespace
}  // namespace scan
