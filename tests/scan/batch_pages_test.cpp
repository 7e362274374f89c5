// The page work of a batch on pages that look scanned: blank pages with
// scanner noise are found and a page with one short line is kept; a tilted
// page comes out straight; two one-sided passes go back into page order.

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ocr/image_library.hpp"
#include "ocr/skew.hpp"
#include "scan/blank_page.hpp"
#include "scan/image_codec.hpp"
#include "scan/straighten.hpp"
#include "scan/two_sided.hpp"
#include "scanned_paper.hpp"

namespace {

using scantest::a4;
using scantest::fine_tilt;
using scantest::kLetter;
using scantest::Paper;
using scantest::printed;
using scantest::scanned;

TEST(BlankPages, NoisyEmptyPagesAreBlankAndAnyTextIsKept) {
  const struct {
    const char* name;
    Paper paper;
    QStringList lines;
    bool blank;
  } cases[] = {
      {"white page, 300 dpi", {300, Qt::white}, {}, true},
      {"recycled grey paper, 300 dpi", {300, QColor(228, 226, 220)}, {}, true},
      {"white page, 150 dpi", {150, Qt::white}, {}, true},
      {"one short line, 300 dpi", {300, Qt::white}, {"Signed, J. Doe"}, false},
      {"one short line on grey, 150 dpi", {150, QColor(228, 226, 220)}, {"Page 2"}, false},
      {"a letter, 300 dpi", {300, Qt::white}, kLetter, false},
  };
  std::uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const scan::RgbaImage page = scan::to_rgba(scanned(printed(c.paper, c.lines), seed++));
    const double coverage = scan::ink_coverage(scan::view_of(page));
    EXPECT_EQ(scan::is_blank_page(scan::view_of(page)), c.blank) << "coverage " << coverage;
    if (c.blank) {
      EXPECT_LT(coverage, scan::kBlankCoverage / 2) << "well clear of the threshold";
    } else {
      EXPECT_GT(coverage, scan::kBlankCoverage * 2) << "well clear of the threshold";
    }
  }
}

TEST(BlankPages, InkInsideTheMarginOnlyIsBlank) {
  // A punched hole's shadow and a line at the very edge are not content.
  QImage page(a4(150), QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setBrush(Qt::black);
  painter.drawEllipse(15, page.height() / 2, 30, 30);
  painter.fillRect(0, page.height() - 20, page.width(), 10, Qt::black);
  painter.end();
  EXPECT_TRUE(scan::is_blank_page(scan::view_of(scan::to_rgba(page))));
  EXPECT_EQ(scan::ink_coverage(scan::RgbaView{}), 0.0) << "an empty image has no ink";
}

TEST(StraightenPages, ATiltedPageComesOutStraight) {
  for (const double tilt : {2.0, -2.0, 1.5}) {
    SCOPED_TRACE("tilted " + std::to_string(tilt) + " degrees");
    const scan::RgbaImage page =
        scan::to_rgba(scanned(printed({150, Qt::white}, kLetter + kLetter, 12, tilt), 7));
    ASSERT_GT(std::abs(fine_tilt(page)), 1.0) << "the page starts out tilted";
    const std::optional<double> found = scan::page_tilt(scan::view_of(page));
    ASSERT_TRUE(found.has_value());
    const scan::RgbaImage straight = scan::straighten(scan::view_of(page), *found);
    EXPECT_EQ(straight.width, page.width);
    EXPECT_EQ(straight.height, page.height);
    EXPECT_LT(std::abs(fine_tilt(straight)), 0.2);
    EXPECT_FALSE(scan::page_tilt(scan::view_of(straight)).has_value())
        << "the engine finds nothing left to straighten";
  }
}

TEST(StraightenPages, ColoursTurnWithThePageAndCornersFillWithPaper) {
  // A red bar across the middle of a black page, turned by 10 degrees.
  scan::RgbaImage page{201, 101, std::vector<std::uint8_t>(201 * 101 * 4, 0)};
  for (std::size_t i = 3; i < page.pixels.size(); i += 4) page.pixels[i] = 255;
  for (std::uint32_t y = 45; y < 56; ++y) {
    for (std::uint32_t x = 0; x < 201; ++x) page.pixels[(y * 201 + x) * 4] = 255;
  }
  const scan::RgbaImage turned = scan::straighten(scan::view_of(page), 10);
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = turned.pixels.data() + (std::size_t{y} * 201 + x) * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(100, 50), (std::vector<int>{255, 0, 0, 255})) << "the centre stays";
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 255, 255})) << "a corner turned in";
  // Turned back by 10 degrees, the bar now climbs to the left: about 16
  // pixels up at one end and down at the other.
  EXPECT_EQ(pixel(10, 34)[0], 255);
  EXPECT_EQ(pixel(190, 66)[0], 255);
  EXPECT_EQ(pixel(10, 66)[0], 0);
  EXPECT_EQ(pixel(190, 34)[0], 0);
  // No turn at all gives the same pixels.
  EXPECT_EQ(scan::straighten(scan::view_of(page), 0), page);
}

TEST(TwoSided, BacksScannedAfterTurningTheStackGoBetweenTheFronts) {
  const auto pages = scan::interleave_two_sided<std::string>({"1", "3", "5"}, {"6", "4", "2"});
  EXPECT_TRUE(pages.paired);
  EXPECT_EQ(pages.pages, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

  const auto single = scan::interleave_two_sided<std::string>({"1"}, {"2"});
  EXPECT_EQ(single.pages, (std::vector<std::string>{"1", "2"}));

  // A page missed on one pass: nothing can be paired, nothing is lost.
  const auto uneven = scan::interleave_two_sided<std::string>({"1", "3"}, {"4"});
  EXPECT_FALSE(uneven.paired);
  EXPECT_EQ(uneven.pages, (std::vector<std::string>{"1", "3", "4"}));

  EXPECT_TRUE(scan::interleave_two_sided<std::string>({}, {}).pages.empty());
}

}  // namespace
