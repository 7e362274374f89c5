// One press of a feeder on SANE's test scanner: its feeder holds ten pages
// and then reports that it is out of documents, which ends a batch normally;
// a cancel stops after the page in flight; a fault on a later page keeps the
// pages before it.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "devices/sane/sane_scanner.hpp"
#include "png_reader.hpp"
#include "service_test.hpp"

namespace orvane_test {
namespace {

using devices::BatchEnd;
using devices::ColorMode;
using devices::PaperSource;
using devices::ScanBatchEvents;
using devices::ScanBatchOutcome;
using devices::ScanOptions;
using devices::sane::DeviceOption;
using devices::sane::PageOption;

constexpr const char* kScanner = "test:0";
constexpr std::uint32_t kFeederPages = 10;

const ScanOptions kFeeder{150, ColorMode::Grayscale, PaperSource::Feeder};
// A small area keeps the pages quick where their size does not matter.
const std::vector<DeviceOption> kSmall{{"br-x", "20"}, {"br-y", "30"}};

struct Batch {
  ScanBatchOutcome outcome;
  std::vector<devices::Bytes> pages;
  // Page number and percent, in the order they were told.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> progress;
};

Batch run_batch(devices::sane::SaneScanner& scanner, ScanOptions options,
                const std::vector<DeviceOption>& extra = {},
                const std::vector<PageOption>& page_options = {}, std::uint32_t cancel_after = 0) {
  Batch batch;
  ScanBatchEvents events;
  events.page = [&](devices::Bytes page) { batch.pages.push_back(std::move(page)); };
  events.progress = [&](std::uint32_t page, std::uint8_t percent) {
    batch.progress.emplace_back(page, percent);
  };
  events.cancel_requested = [&] { return cancel_after != 0 && batch.pages.size() >= cancel_after; };
  batch.outcome = scanner.scan_batch(kScanner, options, events, extra, page_options);
  return batch;
}

// Earlier scans in this process may have fed some pages: empty the feeder,
// after which the test scanner holds ten pages again.
void refill(devices::sane::SaneScanner& scanner) {
  const Batch drained = run_batch(scanner, kFeeder, kSmall);
  ASSERT_NE(drained.outcome.end, BatchEnd::Canceled);
}

class FeederBatch : public ServiceTest {
 protected:
  devices::sane::SaneScanner scanner_{test_settings().scanning};
};

TEST_F(FeederBatch, OnePressScansUntilTheFeederIsEmpty) {
  refill(scanner_);
  const Batch batch = run_batch(scanner_, kFeeder);
  EXPECT_EQ(batch.outcome.end, BatchEnd::Finished) << batch.outcome.error;
  EXPECT_EQ(batch.outcome.pages, kFeederPages);
  EXPECT_EQ(batch.outcome.error, "");
  ASSERT_EQ(batch.pages.size(), kFeederPages);
  for (const devices::Bytes& page : batch.pages) {
    const DecodedPng png = decode_png(page);
    ASSERT_EQ(png.error, "");
    EXPECT_NEAR(png.width, 1240, 2);
    EXPECT_NEAR(png.height, 1754, 2);
  }
  // The test scanner tells each page's length, so every page reports its
  // progress, in page order, rising to 100.
  std::map<std::uint32_t, std::uint8_t> last;
  std::uint32_t previous_page = 0;
  for (const auto& [page, percent] : batch.progress) {
    ASSERT_GE(page, previous_page) << "progress comes in page order";
    if (page == previous_page) {
      EXPECT_GE(percent, last[page]);
    }
    previous_page = page;
    last[page] = percent;
  }
  ASSERT_EQ(last.size(), kFeederPages);
  for (const auto& [page, percent] : last) {
    EXPECT_EQ(percent, 100) << "page " << page;
  }
}

TEST_F(FeederBatch, AnEmptyFeederBeforeTheFirstPageIsTheNoPaperError) {
  refill(scanner_);
  for (std::uint32_t page = 1; page <= kFeederPages; ++page) {
    ASSERT_TRUE(scanner_.scan_page(kScanner, kFeeder, kSmall).ok()) << "page " << page;
  }
  const Batch batch = run_batch(scanner_, kFeeder, kSmall);
  EXPECT_EQ(batch.outcome.end, BatchEnd::Failed);
  EXPECT_EQ(batch.outcome.pages, 0u);
  EXPECT_EQ(batch.outcome.failed_page, 1u);
  EXPECT_EQ(batch.outcome.error, "There are no documents in the feeder.");
  EXPECT_TRUE(batch.pages.empty());
}

TEST_F(FeederBatch, CancelStopsAfterThePageInFlightAndTheNextPressContinues) {
  refill(scanner_);
  const Batch first = run_batch(scanner_, kFeeder, kSmall, {}, 3);
  EXPECT_EQ(first.outcome.end, BatchEnd::Canceled);
  // The device may already be reading the fourth page when the third one
  // reaches the caller; that page is kept too.
  EXPECT_GE(first.pages.size(), 3u);
  EXPECT_LE(first.pages.size(), 4u);
  EXPECT_EQ(first.outcome.pages, first.pages.size());

  const Batch rest = run_batch(scanner_, kFeeder, kSmall);
  EXPECT_EQ(rest.outcome.end, BatchEnd::Finished) << rest.outcome.error;
  EXPECT_EQ(first.pages.size() + rest.pages.size(), kFeederPages)
      << "the second press goes on with the pages still in the feeder";
}

TEST_F(FeederBatch, AFaultOnALaterPageKeepsThePagesBeforeIt) {
  const struct {
    const char* status;
    const char* text;
  } cases[] = {
      {"SANE_STATUS_JAMMED", "The document feeder is jammed."},
      {"SANE_STATUS_COVER_OPEN", "The scanner cover is open."},
      {"SANE_STATUS_IO_ERROR", "The scanner could not be read (input/output error)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    refill(scanner_);
    const Batch batch =
        run_batch(scanner_, kFeeder, kSmall, {PageOption{3, {"read-return-value", c.status}}});
    EXPECT_EQ(batch.outcome.end, BatchEnd::Failed);
    EXPECT_EQ(batch.outcome.failed_page, 3u);
    EXPECT_EQ(batch.outcome.pages, 2u);
    EXPECT_EQ(batch.outcome.error, c.text);
    EXPECT_EQ(batch.pages.size(), 2u);
  }
  // The fault was for that page only: the device scans again.
  const Batch after = run_batch(scanner_, kFeeder, kSmall);
  EXPECT_NE(after.outcome.end, BatchEnd::Canceled);
  EXPECT_GE(after.pages.size(), 1u) << after.outcome.error;
}

TEST_F(FeederBatch, TheFlatbedGivesOnePagePerPress) {
  for (int press = 0; press < 2; ++press) {
    const Batch batch = run_batch(scanner_, {150, ColorMode::Grayscale, PaperSource::Flatbed});
    EXPECT_EQ(batch.outcome.end, BatchEnd::Finished) << batch.outcome.error;
    EXPECT_EQ(batch.outcome.pages, 1u);
    ASSERT_EQ(batch.pages.size(), 1u);
    EXPECT_EQ(decode_png(batch.pages.front()).error, "");
  }
}

TEST_F(FeederBatch, ThroughTheServiceAndItsRefusals) {
  refill(scanner_);
  std::size_t pages = 0;
  ScanBatchEvents events;
  events.page = [&](devices::Bytes) { ++pages; };
  const ScanBatchOutcome outcome = service_->scan_batch(kScanner, kFeeder, events);
  EXPECT_EQ(outcome.end, BatchEnd::Finished) << outcome.error;
  EXPECT_EQ(pages, kFeederPages);

  const ScanBatchOutcome two_sided =
      service_->scan_batch(kScanner, {150, ColorMode::Color, PaperSource::TwoSided}, events);
  // The test scanner's feeder reads one side: two passes can still do it.
  EXPECT_EQ(two_sided.end, BatchEnd::OneSided);
  EXPECT_EQ(two_sided.failed_page, 1u);
  EXPECT_EQ(two_sided.error, "This scanner cannot scan both sides.");

  const ScanBatchOutcome unknown = service_->scan_batch("test:7", kFeeder, events);
  EXPECT_EQ(unknown.end, BatchEnd::Failed);
  EXPECT_FALSE(unknown.error.empty());
  EXPECT_EQ(pages, kFeederPages) << "a refused batch delivers nothing";
}

}  // namespace
}  // namespace orvane_test
