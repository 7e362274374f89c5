// "Skip blank pages" and "Straighten pages" through the root widget, on
// pages that look scanned: blank pages are left out and counted, a tilted
// page is stored, shown and saved level, and with both off every page is
// kept as the scanner gave it.

#include <gtest/gtest.h>

#include <algorithm>

#include "scan/blank_page.hpp"
#include "scan/deferred_png.hpp"
#include "scan/image_codec.hpp"
#include "scan_fixture.hpp"
#include "scanned_paper.hpp"

namespace scan {
namespace {

using scantest::Fixture;

// Each page gets a seed of its own, so no two share their noise.
devices::Bytes scanned_png(const QStringList& lines, std::uint32_t seed, double tilt = 0) {
  const QImage page = scantest::scanned(scantest::printed({150, Qt::white}, lines, 12, tilt), seed);
  return scantest::png_of(to_rgba(page));
}

const QStringList kBlank;
const QStringList kShortLine{"Signed, J. Doe"};

void switch_on(Fixture& f, const std::string& id) {
  auto* toggle = dynamic_cast<ui::Toggle*>(ui::find_control(f.view(), id));
  ASSERT_NE(toggle, nullptr) << "no switch " << id;
  toggle->value.set(true);
}

void choose_feeder(Fixture& f) { ASSERT_TRUE(ui::select(f.view(), "orvane.scan.source", 1)); }

void run_batch(Fixture& f) {
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }, std::chrono::minutes(2)));
}

// The status each page shows, which names its words: pages told apart.
std::vector<std::optional<std::string>> texts_of(const app::State& state) {
  std::vector<std::optional<std::string>> out;
  for (const auto& page : state.scanned_pages) out.push_back(page.recognized_text);
  return out;
}

TEST(PageOptions, BothSwitchesAreOffUntilTurnedOnAndBelongToTheState) {
  Fixture f;
  f.open_scan();
  EXPECT_TRUE(f.shows("Skip blank pages"));
  EXPECT_TRUE(f.shows("Straighten pages"));
  for (const char* id : {"orvane.scan.skip-blank", "orvane.scan.straighten"}) {
    SCOPED_TRACE(id);
    const auto* toggle = dynamic_cast<const ui::Toggle*>(ui::find_control(f.view(), id));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->value.get());
  }
  switch_on(f, "orvane.scan.skip-blank");
  EXPECT_TRUE(f.state().skip_blank_pages.get());
  EXPECT_FALSE(f.state().straighten_pages.get());
  switch_on(f, "orvane.scan.straighten");
  EXPECT_TRUE(f.state().straighten_pages.get());
}

TEST(PageOptions, AFeederBatchLeavesOutBlankPagesAndCountsThem) {
  const struct {
    const char* name;
    bool skip;
    devices::ScanBatchOutcome end;
    std::size_t kept;
    std::optional<app::Notice> notice;
  } cases[] = {
      {"switch off: every page kept", false, {}, 4, std::nullopt},
      {"switch on: two left out",
       true,
       {},
       2,
       app::Notice{"2 blank pages skipped", "The other pages were added to the document.", true}},
      {"a jam after them still counts them",
       true,
       {devices::BatchEnd::Failed, 0, 0, "The document feeder is jammed."},
       2,
       app::Notice{"Scanning stopped at page 5",
                   "The pages before it were kept. Check the feeder, then scan page 5 and the "
                   "rest again. 2 blank pages skipped.",
                   false}},
  };
  // Letter, blank, short line, blank: what a stack of letters with empty
  // backs looks like.
  const std::vector<devices::Bytes> stack{scanned_png(scantest::kLetter, 1), scanned_png(kBlank, 2),
                                          scanned_png(kShortLine, 3), scanned_png(kBlank, 4)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.service->batch_pages = stack;
    f.service->batch_end = c.end;
    f.open_scan();
    choose_feeder(f);
    if (c.skip) switch_on(f, "orvane.scan.skip-blank");
    run_batch(f);
    ASSERT_EQ(f.state().scanned_pages.size(), c.kept);
    EXPECT_EQ(f.state().notice, c.notice);
    if (c.notice) {
      EXPECT_TRUE(f.shows(c.notice->title));
    }
    EXPECT_TRUE(f.shows("Page 1 of " + std::to_string(c.kept)));
    ASSERT_TRUE(f.pump_until(
        [&] {
          for (const auto& page : f.state().scanned_pages) {
            if (page.recognition_running) return false;
          }
          return true;
        },
        std::chrono::minutes(2)));
    // The letter first, then the short line: order kept, the right ones left out.
    const auto texts = texts_of(f.state());
    ASSERT_TRUE(texts.front().has_value());
    EXPECT_NE(texts.front()->find("neighbour"), std::string::npos);
    const std::size_t line = c.skip ? 1 : 2;
    ASSERT_TRUE(texts[line].has_value());
    EXPECT_NE(texts[line]->find("Doe"), std::string::npos);
  }
}

// The sheet being read is named as soon as a blank one is left out, not only
// when the scanner next tells its progress.
TEST(PageOptions, TheSheetNumberCountsBlankPagesAtOnce) {
  const devices::Bytes blank = scanned_png(kBlank, 11);
  const devices::Bytes line = scanned_png(kShortLine, 12);
  const struct {
    const char* name;
    std::vector<devices::Bytes> stack;
  } cases[] = {
      {"a blank page just left out", {line, blank, line}},
      {"a page kept after a blank one", {blank, line, line}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.service->batch_pages = c.stack;
    f.service->hold_after_pages = 2;  // before the third sheet says anything
    f.open_scan();
    choose_feeder(f);
    switch_on(f, "orvane.scan.skip-blank");
    f.press("orvane.scan.start");
    EXPECT_TRUE(f.pump_until([&] { return f.shows("Scanning page 3…"); }));
    // Released only once the feeder holds, or it would hold for good.
    ASSERT_TRUE(f.pump_until([&] {
      const auto calls = f.service->calls();
      return std::find(calls.begin(), calls.end(), "scan_batch waits") != calls.end();
    }));
    f.service->release();
    ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }, std::chrono::minutes(2)));
    EXPECT_EQ(f.state().scanned_pages.size(), 2u);
  }
}

TEST(PageOptions, OnlyBlankPagesMeansNothingAddedAndSaysWhy) {
  const struct {
    const char* name;
    bool feeder;
    std::vector<devices::Bytes> pages;
    app::Notice notice;
  } cases[] = {
      {"one page from the flatbed",
       false,
       {scanned_png(kBlank, 5)},
       {"1 blank page skipped",
        "The page looked empty, so it was not added. Turn off \"Skip blank pages\" to keep such "
        "pages.",
        true}},
      {"a feeder of blank pages",
       true,
       {scanned_png(kBlank, 6), scanned_png(kBlank, 7), scanned_png(kBlank, 8)},
       {"3 blank pages skipped",
        "Every page looked empty, so none was added. Turn off \"Skip blank pages\" to keep such "
        "pages.",
        true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (c.feeder) {
      f.service->batch_pages = c.pages;
    } else {
      f.service->scanned_image = c.pages.front();
    }
    f.open_scan();
    if (c.feeder) choose_feeder(f);
    switch_on(f, "orvane.scan.skip-blank");
    run_batch(f);
    EXPECT_TRUE(f.state().scanned_pages.empty());
    EXPECT_EQ(f.state().notice, c.notice);
    EXPECT_TRUE(f.shows(c.notice.title));
    EXPECT_TRUE(f.has_control("orvane.scan.start")) << "ready for the next page";
    EXPECT_TRUE(f.shows("No pages captured yet"));
  }
  // The same blank page with the switch off joins the document.
  Fixture f;
  f.service->scanned_image = scanned_png(kBlank, 5);
  f.open_scan();
  f.scan_page();
  EXPECT_FALSE(f.state().notice);
}

TEST(PageOptions, StraighteningStoresTheLevelPageForViewAndSave) {
  for (const bool feeder : {false, true}) {
    for (const bool straighten : {false, true}) {
      SCOPED_TRACE(std::string(feeder ? "feeder" : "flatbed") +
                   (straighten ? ", straightened" : ", as scanned"));
      Fixture f;
      const devices::Bytes tilted = scanned_png(scantest::kLetter + scantest::kLetter, 9, 2.0);
      if (feeder) {
        f.service->batch_pages = {tilted};
      } else {
        f.service->scanned_image = tilted;
      }
      f.open_scan();
      if (feeder) choose_feeder(f);
      if (straighten) switch_on(f, "orvane.scan.straighten");
      run_batch(f);
      ASSERT_EQ(f.state().scanned_pages.size(), 1u);
      const app::ScannedPage& page = f.state().scanned_pages.front();
      // A page read by the feeder comes up for review without its pixels,
      // which a worker decodes from its file.
      ASSERT_TRUE(f.pump_until([&] { return page.pixels != nullptr; }));
      const RgbaImage stored{page.width, page.height, *page.pixels};
      const double tilt = std::abs(scantest::fine_tilt(stored));
      // The page under review is the stored one.
      ASSERT_TRUE(f.state().current_page_view);
      EXPECT_EQ(f.state().current_page_view->pixels, page.pixels);
      // The file that export and the PDF take holds the same pixels.
      auto file = resolve_encoded_image(page.encoded_image);
      ASSERT_TRUE(file);
      auto decoded = decode_image(*file.value());
      ASSERT_TRUE(decoded);
      EXPECT_EQ(to_rgba(decoded.value()), stored);
      if (straighten) {
        EXPECT_LT(tilt, 0.2);
        EXPECT_EQ(page.width, 1240u) << "the page keeps its size";
      } else {
        EXPECT_GT(tilt, 1.5);
      }
      ASSERT_TRUE(f.pump_until([&] { return !f.state().scanned_pages.front().recognition_running; },
                               std::chrono::minutes(2)));
      ASSERT_TRUE(f.state().scanned_pages.front().recognized_text);
      EXPECT_NE(f.state().scanned_pages.front().recognized_text->find("neighbour"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace scan
