#pragma once
// The print view's controls for the printer's own options: paper size,
// orientation, color and print quality, from what the printer offers. Each
// control offers values as plain words ("iso_a4_210x297mm", "landscape",
// "monochrome", "high") that come back in a ChoosePrintOption.

#include <optional>
#include <string>
#include <vector>

#include "devices/records.hpp"
#include "ui/widgets.hpp"

namespace printing {

struct ChoiceControl {
  std::string option;  // "paper", "orientation", "color" or "quality"
  std::string id;
  std::string label;
  std::vector<ui::DropdownOption> options;
  std::optional<std::string> current;  // nothing: the printer's default
};

// The controls in a fixed order, one for each option where the printer
// offers more than one value; an option with one value or none is no choice
// and gets no control.
std::vector<ChoiceControl> print_choice_controls(const devices::PrinterCapabilities& offered,
                                                 const devices::PrintOptions& chosen);

// Takes a value a control offered into `chosen`; false, and nothing changed,
// when the printer does not offer it.
bool apply_print_choice(devices::PrintOptions& chosen, const devices::PrinterCapabilities& offered,
                        const std::string& option, const std::string& value);

// "A4 (210 x 297 mm)" for "iso_a4_210x297mm", "Letter (8.5 x 11 in)" for
// "na_letter_8.5x11in"; a name of another form as it is.
std::string paper_label(const std::string& media);

}  // namespace printing
