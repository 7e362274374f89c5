// "Two-sided" through the root widget. A feeder that reads one side scans
// the fronts, asks for the stack to be turned over, scans the backs and puts
// them between the fronts; a feeder that reads both sides keeps its order.

#include <gtest/gtest.h>

#include "scan_fixture.hpp"

namespace scan {
namespace {

using scantest::Fixture;

// White pages told apart by their width; an inked one carries a black block.
devices::Bytes page(std::uint32_t width, bool inked = true) {
  // Every pixel starts white (RGBA, 4 bytes each) on 80 rows, so width is the only thing that
  // differs between uninked pages. Width 41, for example, gives 41 * 80 * 4 = 13120 bytes.
  RgbaImage image{width, 80, std::vector<std::uint8_t>(std::size_t{width} * 80 * 4, 255)};
  if (inked) {
    for (std::uint32_t y = 20; y < 60; ++y) {
      // The block covers the middle half of each row for rows 20 to 59, and alpha stays 255. For
      // width 41, x runs from 41 / 4 = 10 up to 123 / 4 = 30, with 30 excluded.
      for (std::uint32_t x = width / 4; x < width * 3 / 4; ++x) {
        std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
        p[0] = p[1] = p[2] = 0;
      }
    }
  }
  return scantest::png_of(image);
}

std::vector<devices::Bytes> pages(std::initializer_list<std::uint32_t> widths) {
  std::vector<devices::Bytes> out;
  for (const std::uint32_t width : widths) out.push_back(page(width));
  return out;
}

// Each scanned page is reduced to its width, so a test can compare the whole page order as one
// vector.
std::vector<std::uint32_t> widths(const app::State& state) {
  std::vector<std::uint32_t> out;
  for (const auto& scanned : state.scanned_pages) out.push_back(scanned.width);
  return out;
}

void start_two_sided(Fixture& f) {
  // Index 2 of the source list is the two-sided choice that every test here starts with.
  ASSERT_TRUE(ui::select(f.view(), "orvane.scan.source", 2));
  f.press("orvane.scan.start");
}

bool settled(Fixture& f) {
  // Returns pump_until's result so that callers can ASSERT that the scan really ended.
  return f.pump_until([&] { return !f.state().scan_in_progress; });
}

TEST(TwoSidedScan, AOneSidedFeederScansTheFrontsAsksForTheStackTurnedAndInterleaves) {
  Fixture f;
  // With this flag set, the service answers the two-sided request with OneSided and reads nothing,
  // which sends the app to the turn-the-stack prompt.
  f.service->one_sided_feeder = true;
  f.service->batch_pages = pages({41, 43, 45});
  f.open_scan();
  // This flatbed page appears as width 40 in the expectations below.
  f.scan_page();  // a flatbed page already in the document stays first
  f.press("orvane.scan.again");
  start_two_sided(f);
  // The backs control appearing marks the end of the first pass.
  ASSERT_TRUE(f.pump_until([&] { return f.has_control("orvane.scan.backs"); }));
  EXPECT_EQ(widths(f.state()), (std::vector<std::uint32_t>{40, 41, 43, 45}));
  const auto calls = f.service->calls();
  ASSERT_GE(calls.size(), 2u);
  // Each logged entry is the scanner id followed by the source as an int. Source 2 is refused,
  // then source 1 reads the fronts.
  EXPECT_EQ(calls[calls.size() - 2], "scan_batch scanner0 2") << "both sides asked first";
  EXPECT_EQ(calls.back(), "scan_batch scanner0 1") << "then the fronts from the feeder";
  EXPECT_TRUE(f.shows("Turn the stack over"));
  EXPECT_TRUE(f.shows(
      "The fronts of 3 pages are scanned. Take the stack from the tray, turn it over without "
      "reordering it, and put it back in the feeder."));
  EXPECT_TRUE(f.has_control("orvane.scan.fronts-only"));
  EXPECT_FALSE(f.has_control("orvane.scan.start")) << "the prompt stands in for Scan page";
  EXPECT_FALSE(f.state().current_page_view) << "no review between the passes";

  // The turned stack gives the backs last page first.
  f.service->batch_pages = pages({46, 44, 42});
  // The backs arrive as 46, 44, 42. Reversed and placed after their fronts, they give 41, 42, 43,
  // 44, 45, 46, behind the flatbed page 40.
  f.press("orvane.scan.backs");
  ASSERT_TRUE(settled(f));
  EXPECT_EQ(widths(f.state()), (std::vector<std::uint32_t>{40, 41, 42, 43, 44, 45, 46}));
  EXPECT_EQ(f.service->calls().back(), "scan_batch scanner0 1");
  EXPECT_FALSE(f.state().notice);
  // Page 1 is the flatbed page, so the first new front is page 2.
  EXPECT_TRUE(f.shows("Page 2 of 7")) << "the first front comes up for review";
  // With two_pass cleared, the next start asks for both sides again.
  EXPECT_FALSE(f.state().two_pass);
  // The next press starts over with both sides.
  EXPECT_TRUE(f.has_control("orvane.scan.again"));
}

TEST(TwoSidedScan, TheSecondPassEndsInPageOrderOrSaysWhyNot) {
  const devices::Bytes blank = page(99, false);
  // backs holds the pages fed to the second pass, skip_blank turns on the toggle first, expected
  // is the final width order, and notice is the expected notice title, if any.
  const struct {
    const char* name;
    std::vector<devices::Bytes> backs;  // empty: "Finish without the backs"
    bool skip_blank;
    std::vector<std::uint32_t> expected;
    std::optional<std::string> notice;
  } cases[] = {
      {"fronts only", {}, false, {41, 43, 45}, std::nullopt},
      {"a back missed",
       pages({46, 44}),
       false,
       {41, 43, 45, 46, 44},
       "The backs were added after the fronts"},
      // Backs of pages 3 and 1 are empty: they are left out and the rest
      // still pair up.
      {"blank backs skipped",
       {blank, page(44), blank},
       true,
       {41, 43, 44, 45},
       "2 blank pages skipped"},
      {"blank backs kept", {blank, page(44), blank}, false, {41, 99, 43, 44, 45, 99}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.service->one_sided_feeder = true;
    f.service->batch_pages = pages({41, 43, 45});
    f.open_scan();
    // The toggle is set on the control itself before the scan starts, so it already applies when
    // the backs are read.
    if (c.skip_blank) {
      auto* toggle =
          dynamic_cast<ui::Toggle*>(ui::find_control(f.view(), "orvane.scan.skip-blank"));
      ASSERT_NE(toggle, nullptr);
      toggle->value.set(true);
    }
    start_two_sided(f);
    ASSERT_TRUE(f.pump_until([&] { return f.has_control("orvane.scan.backs"); }));
    // The fronts-only path ends without a second scan, so there is nothing to settle.
    if (c.backs.empty()) {
      f.press("orvane.scan.fronts-only");
    } else {
      f.service->batch_pages = c.backs;
      f.press("orvane.scan.backs");
      ASSERT_TRUE(settled(f));
    }
    EXPECT_EQ(widths(f.state()), c.expected);
    ASSERT_EQ(f.state().notice.has_value(), c.notice.has_value());
    if (c.notice) {
      EXPECT_EQ(f.state().notice->title, *c.notice);
    }
    // No page was in the document beforehand, so review starts at page 1.
    EXPECT_TRUE(f.shows("Page 1 of " + std::to_string(c.expected.size())));
    EXPECT_FALSE(f.state().two_pass);
  }
}

// one_sided_feeder keeps its default of false here, so the two-sided request is read in one batch
// call with source 2.
TEST(TwoSidedScan, AFeederThatReadsBothSidesKeepsItsOrder) {
  Fixture f;
  f.service->batch_pages = pages({41, 42, 43, 44});
  f.open_scan();
  start_two_sided(f);
  ASSERT_TRUE(settled(f));
  EXPECT_EQ(widths(f.state()), (std::vector<std::uint32_t>{41, 42, 43, 44}));
  EXPECT_EQ(f.service->calls().back(), "scan_batch scanner0 2");
  EXPECT_FALSE(f.has_control("orvane.scan.backs"));
  EXPECT_TRUE(f.shows("Page 1 of 4"));
}

// Discarding while the backs prompt is up must drop the fronts and bring Scan page back.
TEST(TwoSidedScan, DiscardingBetweenThePassesEndsTheTwoSidedScan) {
  Fixture f;
  f.service->one_sided_feeder = true;
  f.service->batch_pages = pages({41, 43});
  f.open_scan();
  start_two_sided(f);
  ASSERT_TRUE(f.pump_until([&] { return f.has_control("orvane.scan.backs"); }));
  f.press("orvane.scan.discard");
  f.press("orvane.scan.discard.confirm");
  EXPECT_TRUE(f.state().scanned_pages.empty());
  EXPECT_FALSE(f.has_control("orvane.scan.backs"));
  EXPECT_TRUE(f.has_control("orvane.scan.start"));
}

}  // namespace
}  // namespace scan
