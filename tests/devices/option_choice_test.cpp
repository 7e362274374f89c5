/*
 * Checks the helpers that fit a wanted setting to the values a SANE backend offers. choose_mode
 * matches a mode name by pattern and may pick a bit depth. choose_source matches a paper source
 * name. nearest_allowed fits a number into a range or a list. Each test is a table of cases drawn
 * from different backends' naming, where nullopt means the backend offers nothing suitable.
 */
#include "devices/sane/option_choice.hpp"

#include <gtest/gtest.h>

namespace devices::sane {
namespace {

// Without a line-art mode, Text falls back to gray at depth 1 when depth 1 is offered, and to no
// depth when no depths are listed. A backend with Lineart uses it and sets no depth. Halftone is
// never taken for gray or text.
TEST(ChooseMode, ByPatternAcrossBackends) {
  const std::vector<std::string> test_backend = {"Gray", "Color"};
  const std::vector<std::string> epson = {"Lineart", "Gray", "Color"};
  const std::vector<std::string> british = {"Black & White", "Greyscale", "Colour"};
  const std::vector<std::string> colour_only = {"Color", "Halftone"};
  const std::vector<int> depths = {1, 8, 16};
  const struct {
    std::vector<std::string> modes;
    std::vector<int> depths;
    ColorMode wanted;
    std::optional<ModeChoice> choice;
  } cases[] = {
      {test_backend, depths, ColorMode::Color, ModeChoice{"Color", 8}},
      {test_backend, depths, ColorMode::Grayscale, ModeChoice{"Gray", 8}},
      {test_backend, depths, ColorMode::Text, ModeChoice{"Gray", 1}},
      {test_backend, {}, ColorMode::Text, ModeChoice{"Gray", std::nullopt}},
      {epson, {8, 16}, ColorMode::Text, ModeChoice{"Lineart", std::nullopt}},
      {british, {}, ColorMode::Color, ModeChoice{"Colour", std::nullopt}},
      {british, {}, ColorMode::Grayscale, ModeChoice{"Greyscale", std::nullopt}},
      {british, {}, ColorMode::Text, ModeChoice{"Black & White", std::nullopt}},
      {colour_only, depths, ColorMode::Grayscale, std::nullopt},
      {colour_only, depths, ColorMode::Text, std::nullopt},
      {{"Gray"}, depths, ColorMode::Color, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto choice = choose_mode(c.modes, c.depths, c.wanted);
    // The wanted mode is printed as its enum number.
    ASSERT_EQ(choice.has_value(), c.choice.has_value()) << static_cast<int>(c.wanted);
    if (choice) {
      EXPECT_EQ(choice->mode, c.choice->mode);
      EXPECT_EQ(choice->depth, c.choice->depth);
    }
  }
}

// A source is picked only when it plainly fits. Two-sided needs a duplex source, and a sheet-fed
// scanner has no flatbed. Transparency and Negative are never taken as a feeder, though "Normal"
// serves as the flatbed.
TEST(ChooseSource, ByPatternWithCarefulFallbacks) {
  const std::vector<std::string> test_backend = {"Flatbed", "Automatic Document Feeder"};
  const std::vector<std::string> sheetfed = {"ADF Front", "ADF Back", "ADF Duplex"};
  const std::vector<std::string> brother = {"FlatBed", "Automatic Document Feeder(left aligned)",
                                            "Automatic Document Feeder(left aligned,Duplex)"};
  const std::vector<std::string> plustek = {"Normal", "Transparency", "Negative"};
  const std::vector<std::string> simple = {"ADF", "Duplex"};
  const struct {
    std::vector<std::string> sources;
    PaperSource wanted;
    std::optional<std::string> choice;
  } cases[] = {
      {test_backend, PaperSource::Flatbed, "Flatbed"},
      {test_backend, PaperSource::Feeder, "Automatic Document Feeder"},
      {test_backend, PaperSource::TwoSided, std::nullopt},
      {sheetfed, PaperSource::Feeder, "ADF Front"},
      {sheetfed, PaperSource::TwoSided, "ADF Duplex"},
      {sheetfed, PaperSource::Flatbed, std::nullopt},
      {brother, PaperSource::Flatbed, "FlatBed"},
      {brother, PaperSource::Feeder, "Automatic Document Feeder(left aligned)"},
      {brother, PaperSource::TwoSided, "Automatic Document Feeder(left aligned,Duplex)"},
      {plustek, PaperSource::Flatbed, "Normal"},
      {plustek, PaperSource::Feeder, std::nullopt},
      {simple, PaperSource::Feeder, "ADF"},
      {simple, PaperSource::TwoSided, "Duplex"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_source(c.sources, c.wanted), c.choice)
        << c.sources.front() << " / " << static_cast<int>(c.wanted);
  }
}

// With quant 100, steps start at the minimum: 50, 150, 250, 350 and so on. 320 is 30 from 350 and
// 70 from 250, so it becomes 350. For 1190, 1250 is past the maximum, so it goes down to 1150.
TEST(NearestAllowed, RangesAndLists) {
  NumberConstraint range;
  range.kind = NumberConstraint::Kind::Range;
  range.min = 50;
  range.max = 1200;
  range.quant = 0;
  EXPECT_EQ(nearest_allowed(300, range), 300);
  EXPECT_EQ(nearest_allowed(5000, range), 1200);
  EXPECT_EQ(nearest_allowed(10, range), 50);
  range.quant = 100;
  EXPECT_EQ(nearest_allowed(320, range), 350);
  EXPECT_EQ(nearest_allowed(1190, range), 1150) << "never above the maximum";

  NumberConstraint list;
  list.kind = NumberConstraint::Kind::List;
  list.list = {75, 100, 200, 600};
  // 150 lies 50 from both 100 and 200; the tie picks 200.
  EXPECT_EQ(nearest_allowed(150, list), 200) << "ties go up";
  EXPECT_EQ(nearest_allowed(300, list), 200);
  EXPECT_EQ(nearest_allowed(5000, list), 600);
  // A default constraint leaves the value as it is.
  EXPECT_EQ(nearest_allowed(300, NumberConstraint{}), 300);
}

}  // namespace
}  // namespace devices::sane
