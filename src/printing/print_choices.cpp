/*
 * Turns the options a printer offers into dropdown controls, and turns a chosen word back into
 * PrintOptions. Each enum value has a word, which travels in messages, and a label, which is shown
 * to the user. print_choice_controls and apply_print_choice use the same option names ("paper",
 * "orientation", "color", "quality") and the same word functions. As a result, any value a control
 * offers is a value apply_print_choice accepts, and offered_named matches a word only within the
 * printer's offered list.
 */
#include "printing/print_choices.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace printing {
namespace {

using devices::ColorChoice;
using devices::Orientation;
using devices::PrintQuality;

const char* orientation_word(Orientation orientation) {
  switch (orientation) {
    case Orientation::Portrait:
      return "portrait";
    case Orientation::Landscape:
      return "landscape";
    case Orientation::ReverseLandscape:
      return "reverse-landscape";
    case Orientation::ReversePortrait:
      return "reverse-portrait";
  }
  // This line is reached only for a value outside the enumerators, which falls back to portrait.
  // The return after each switch below does the same for its own type.
  return "portrait";
}

const char* orientation_label(Orientation orientation) {
  switch (orientation) {
    case Orientation::Portrait:
      return "Portrait";
    case Orientation::Landscape:
      return "Landscape";
    case Orientation::ReverseLandscape:
      return "Landscape, upside down";
    case Orientation::ReversePortrait:
      return "Portrait, upside down";
  }
  return "Portrait";
}

const char* color_word(ColorChoice color) {
  // Any value other than Color maps to monochrome.
  return color == ColorChoice::Color ? "color" : "monochrome";
}
const char* color_label(ColorChoice color) {
  return color == ColorChoice::Color ? "Color" : "Black and white";
}

const char* quality_word(PrintQuality quality) {
  switch (quality) {
    case PrintQuality::Draft:
      return "draft";
    case PrintQuality::Normal:
      return "normal";
    case PrintQuality::High:
      return "high";
  }
  return "normal";
}
const char* quality_label(PrintQuality quality) {
  switch (quality) {
    case PrintQuality::Draft:
      return "Draft";
    case PrintQuality::Normal:
      return "Normal";
    case PrintQuality::High:
      return "High";
  }
  return "Normal";
}

// The offered value whose word is `value`.
template <typename T, typename Word>
std::optional<T> offered_named(const std::vector<T>& offered, const std::string& value, Word word) {
  // The string is compared against each offered value's word, so a word for a value this printer
  // does not offer finds nothing.
  const auto found =
      std::find_if(offered.begin(), offered.end(), [&](T choice) { return value == word(choice); });
  if (found == offered.end()) return std::nullopt;
  return *found;
}

template <typename T, typename Word, typename Label>
std::vector<ui::DropdownOption> options_of(const std::vector<T>& offered, Word word, Label label) {
  std::vector<ui::DropdownOption> options;
  options.reserve(offered.size());
  for (T choice : offered) options.push_back({word(choice), label(choice)});
  return options;
}

template <typename T, typename Word>
std::optional<std::string> word_of(const std::optional<T>& chosen, Word word) {
  if (!chosen) return std::nullopt;
  return std::string(word(*chosen));
}

}  // namespace

// For "iso_a4_210x297mm", the first '_' is at 3 and the last at 6, so name is "a4" and size is
// "210x297mm". With the unit "mm" cut off, size is "210x297" with the 'x' at 3, and the result is
// "A4 (210 x 297 mm)".
std::string paper_label(const std::string& media) {
  // PWG self-describing names: class_name_WxHunit.
  const auto first = media.find('_');
  const auto last = media.rfind('_');
  // A name with no underscore, or with only one, is returned as it is.
  if (first == std::string::npos || last == first) return media;
  std::string name = media.substr(first + 1, last - first - 1);
  std::string size = media.substr(last + 1);
  const auto by = size.find('x');
  const bool millimetres = size.size() > 2 && size.ends_with("mm");
  const bool inches = size.size() > 2 && size.ends_with("in");
  // Any part missing, or a unit other than mm or in, leaves the name as it is instead of producing
  // a partial label.
  if (name.empty() || by == std::string::npos || (!millimetres && !inches)) return media;
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  const std::string unit = size.substr(size.size() - 2);
  size.resize(size.size() - 2);
  return name + " (" + size.substr(0, by) + " x " + size.substr(by + 1) + " " + unit + ")";
}

std::vector<ChoiceControl> print_choice_controls(const devices::PrinterCapabilities& offered,
                                                 const devices::PrintOptions& chosen) {
  std::vector<ChoiceControl> controls;
  if (offered.media.size() > 1) {
    // The current value comes from the user's chosen media. Only when nothing is chosen does it
    // fall back to the printer's media_default on the next line.
    ChoiceControl paper{"paper", "orvane.print.paper", "Paper size", {}, chosen.media};
    for (const std::string& media : offered.media)
      paper.options.push_back({media, paper_label(media)});
    if (!paper.current) paper.current = offered.media_default;
    controls.push_back(std::move(paper));
  }
  if (offered.orientations.size() > 1) {
    controls.push_back({"orientation", "orvane.print.orientation", "Orientation",
                        options_of(offered.orientations, orientation_word, orientation_label),
                        word_of(chosen.orientation, orientation_word)});
  }
  if (offered.color_modes.size() > 1) {
    controls.push_back({"color", "orvane.print.color", "Color",
                        options_of(offered.color_modes, color_word, color_label),
                        word_of(chosen.color, color_word)});
  }
  if (offered.qualities.size() > 1) {
    controls.push_back({"quality", "orvane.print.quality", "Print quality",
                        options_of(offered.qualities, quality_word, quality_label),
                        word_of(chosen.quality, quality_word)});
  }
  return controls;
}

bool apply_print_choice(devices::PrintOptions& chosen, const devices::PrinterCapabilities& offered,
                        const std::string& option, const std::string& value) {
  if (option == "paper") {
    // The value must match an offered media name exactly, character for character.
    if (std::find(offered.media.begin(), offered.media.end(), value) == offered.media.end()) {
      return false;
    }
    chosen.media = value;
    return true;
  }
  if (option == "orientation") {
    const auto found = offered_named(offered.orientations, value, orientation_word);
    // When the word is not offered, `chosen` keeps its previous value.
    if (found) chosen.orientation = found;
    return found.has_value();
  }
  if (option == "color") {
    const auto found = offered_named(offered.color_modes, value, color_word);
    if (found) chosen.color = found;
    return found.has_value();
  }
  if (option == "quality") {
    const auto found = offered_named(offered.qualities, value, quality_word);
    if (found) chosen.quality = found;
    return found.has_value();
  }
  // Any other option name is refused and nothing is changed.
  return false;
}

}  // namespace printing
