/*
 * Tests that turn a printer's offered capabilities into dropdown controls, apply one chosen value
 * at a time, and turn paper names into readable labels. office_printer supplies a capability set
 * with several values for each setting. ids reduces a control list to its ids so that a single
 * comparison checks both which controls exist and in what order. The tests check three things:
 * controls appear only where there is something to choose, apply_print_choice takes only offered
 * values, and paper_label rewrites well-formed media names while returning the rest unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/print_choices.hpp"

namespace {

using devices::ColorChoice;
using devices::Orientation;
using devices::PrintQuality;

// Several values for each of paper, orientation, color and quality, so every control appears; no
// orientation default is set, which the placeholder check relies on.
devices::PrinterCapabilities office_printer() {
  devices::PrinterCapabilities offered;
  offered.media = {"iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a5_148x210mm"};
  offered.media_default = "iso_a4_210x297mm";
  offered.orientations = {Orientation::Portrait, Orientation::Landscape};
  offered.color_modes = {ColorChoice::Monochrome, ColorChoice::Color};
  offered.qualities = {PrintQuality::Draft, PrintQuality::Normal, PrintQuality::High};
  return offered;
}

std::vector<std::string> ids(const std::vector<printing::ChoiceControl>& controls) {
  std::vector<std::string> out;
  out.reserve(controls.size());
  for (const auto& control : controls) out.push_back(control.id);
  return out;
}

TEST(PrintChoices, AControlOnlyWhereThePrinterOffersAChoice) {
  // Empty chosen options, so each control's current value falls back to the printer's default or
  // stays unset.
  const auto all = printing::print_choice_controls(office_printer(), {});
  ASSERT_EQ(ids(all), (std::vector<std::string>{"orvane.print.paper", "orvane.print.orientation",
                                                "orvane.print.color", "orvane.print.quality"}));
  const auto& paper = all[0];
  EXPECT_EQ(paper.label, "Paper size");
  ASSERT_EQ(paper.options.size(), 3U);
  EXPECT_EQ(paper.options[1].value, "na_letter_8.5x11in");
  EXPECT_EQ(paper.options[1].label, "Letter (8.5 x 11 in)");
  EXPECT_EQ(paper.current, "iso_a4_210x297mm") << "the printer's default paper is shown";
  EXPECT_EQ(all[1].current, std::nullopt) << "no default orientation offered: placeholder";
  EXPECT_EQ(all[2].options[0].label, "Black and white");
  EXPECT_EQ(all[3].options[2].value, "high");

  // A4 only and black and white only: nothing to choose, so no control.
  devices::PrinterCapabilities limited;
  // Each list here holds one value or none, so there is nothing to choose and no control is built;
  // default-constructed capabilities give none either.
  limited.media = {"iso_a4_210x297mm"};
  limited.media_default = "iso_a4_210x297mm";
  limited.color_modes = {ColorChoice::Monochrome};
  limited.qualities = {PrintQuality::Normal};
  EXPECT_TRUE(printing::print_choice_controls(limited, {}).empty());
  EXPECT_TRUE(printing::print_choice_controls({}, {}).empty());
}

TEST(PrintChoices, OnlyOfferedValuesAreTakenAndShownAsChosen) {
  const auto offered = office_printer();
  struct Case {
    const char* option;
    const char* value;
    bool taken;
  };
  // The cases run in order against one PrintOptions, so accepted values pile up; an unknown option
  // name such as "stapling" and an empty value are refused like any value that is not offered.
  const Case cases[] = {
      {"paper", "iso_a5_148x210mm", true},
      {"paper", "iso_a3_297x420mm", false},
      {"orientation", "landscape", true},
      {"orientation", "reverse-portrait", false},
      {"color", "color", true},
      {"color", "auto", false},
      {"quality", "high", true},
      {"quality", "5", false},
      {"stapling", "top-left", false},
      {"paper", "", false},
  };
  devices::PrintOptions chosen;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + "=" + c.value);
    // A copy taken before each call, so a refused value can be compared against the state left by
    // the earlier cases.
    const auto before = chosen;
    EXPECT_EQ(printing::apply_print_choice(chosen, offered, c.option, c.value), c.taken);
    if (!c.taken) {
      EXPECT_EQ(chosen, before) << "a refused value changes nothing";
    }
  }
  devices::PrintOptions expected;
  expected.media = "iso_a5_148x210mm";
  expected.orientation = Orientation::Landscape;
  expected.color = ColorChoice::Color;
  expected.quality = PrintQuality::High;
  EXPECT_EQ(chosen, expected);

  // Passing the accumulated choices makes each control show the chosen value in place of the
  // printer default.
  const auto controls = printing::print_choice_controls(offered, chosen);
  ASSERT_EQ(controls.size(), 4U);
  EXPECT_EQ(controls[0].current, "iso_a5_148x210mm");
  EXPECT_EQ(controls[1].current, "landscape");
  EXPECT_EQ(controls[2].current, "color");
  EXPECT_EQ(controls[3].current, "high");
}

TEST(PrintChoices, PaperNamesReadAsSizes) {
  // Well-formed names have a prefix, a name part and a size such as 210x297mm; the name part is
  // capitalized and the size is spaced around the x. Names missing a part, with an empty name
  // part, or with a size lacking the x come back as given.
  const std::pair<const char*, const char*> cases[] = {
      {"iso_a4_210x297mm", "A4 (210 x 297 mm)"},
      {"na_legal_8.5x14in", "Legal (8.5 x 14 in)"},
      {"na_index-4x6_4x6in", "Index-4x6 (4 x 6 in)"},
      {"custom_min_76.2x127mm", "Min (76.2 x 127 mm)"},
      {"roll_max_36x1200in", "Max (36 x 1200 in)"},
      {"iso_a4", "iso_a4"},
      {"a4", "a4"},
      {"iso__210x297mm", "iso__210x297mm"},
      {"iso_a4_210by297mm", "iso_a4_210by297mm"},
      {"", ""},
  };
  for (const auto& [media, label] : cases) {
    EXPECT_EQ(printing::paper_label(media), label) << media;
  }
}

}  // namespace
