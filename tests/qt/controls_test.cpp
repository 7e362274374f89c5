// Realized controls drive the toolkit's actions and cells.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>

#include "qt/controls/icons.hpp"
#include "qt/controls/switch_button.hpp"
#include "qt/host/host_window.hpp"
#include "qt/realize/realizer.hpp"
#include "tree.hpp"

namespace qthost {
namespace {

using namespace qthost::testing;

// Pairs the window, which owns the root, with a raw pointer to that root for sending trees. The
// pointer is valid only while the window lives.
struct Shown {
  TestRoot* root = nullptr;
  std::unique_ptr<HostWindow> window;
};

// Shows the content at 800 by 600 and waits for the root's first update before returning, so the
// realized controls exist when the test looks them up.
Shown show(ui::WidgetPtr content) {
  auto root = std::make_unique<TestRoot>(std::move(content));
  Shown shown;
  shown.root = root.get();
  shown.window = std::make_unique<HostWindow>(std::move(root));
  shown.window->resize(800, 600);
  shown.window->show();
  wait_until([&] { return shown.root->update_calls > 0; });
  return shown;
}

TEST(Controls, ClickingAButtonRunsItsActionThenUpdatesTheRoot) {
  int runs = 0;
  auto shown = show(column(button("orvane.refresh", "Refresh", [&] { ++runs; })));
  auto* push = shown.window->findChild<QPushButton*>("orvane.refresh");
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->accessibleName(), "Refresh");

  // The update count is taken before the click so that the later wait can prove a new update
  // arrived.
  const int calls = shown.root->update_calls;
  QTest::mouseClick(push, Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  // The update comes from the event loop, not from inside the click.
  EXPECT_EQ(shown.root->update_calls, calls);
  EXPECT_TRUE(wait_until([&] { return shown.root->update_calls > calls; }));

  // A second click after that update still runs the action, so the button stays wired.
  QTest::mouseClick(push, Qt::LeftButton);
  EXPECT_EQ(runs, 2);
}

TEST(Controls, AControlOnlyButtonDoesNothing) {
  auto shown = show(column(button("orvane.add", "Add printer")));
  auto* push = shown.window->findChild<QPushButton*>("orvane.add");
  ASSERT_NE(push, nullptr);
  QTest::mouseClick(push, Qt::LeftButton);  // no action: must not crash
  // A count of 1 is the initial build; the click triggered no rebuild.
  EXPECT_EQ(shown.window->rebuild_count(), 1);
}

std::unique_ptr<ui::ToggleGroup> quality_group(platform::Cell<std::size_t> cell) {
  auto group = make<ui::ToggleGroup>();
  group->id = "orvane.scan.resolution";
  group->label = "Quality";
  group->options = {"150 dpi", "300 dpi", "600 dpi"};
  group->selected = std::move(cell);
  return group;
}

// Looks up options by object name, id plus ".option." and an index, for indices 0 to 7. It returns
// the first checked index, or -1 at the first missing option or when none is checked.
int checked_option(QWidget& window, const QString& id) {
  for (int i = 0; i < 8; ++i) {
    auto* option = window.findChild<QPushButton*>(id + ".option." + QString::number(i));
    if (!option) return -1;
    if (option->isChecked()) return i;
  }
  return -1;
}

TEST(Controls, ToggleGroupSelectionWritesTheIndexCell) {
  platform::Cell<std::size_t> quality(1);
  auto shown = show(column(quality_group(quality)));
  auto* group = shown.window->findChild<QWidget*>("orvane.scan.resolution");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->accessibleName(), "Quality");
  // The cell holds 1, so "300 dpi" starts checked.
  EXPECT_EQ(checked_option(*shown.window, "orvane.scan.resolution"), 1);

  auto* last = shown.window->findChild<QPushButton*>("orvane.scan.resolution.option.2");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->accessibleName(), "600 dpi");
  // The click writes 2 into the cell at once, with no wait, and moves the check.
  QTest::mouseClick(last, Qt::LeftButton);
  EXPECT_EQ(quality.get(), 2u);
  EXPECT_EQ(checked_option(*shown.window, "orvane.scan.resolution"), 2);
}

TEST(Controls, ToggleGroupFollowsItsCellAfterAnUpdateWithoutARebuild) {
  platform::Cell<std::size_t> quality(0);
  auto shown = show(column(quality_group(quality)));
  const int rebuilds = shown.window->rebuild_count();

  // The root's update writes the cell (as "select" from the desktop would)
  // and changes no structure.
  shown.root->sender().send([quality]() -> ui::WidgetPtr {
    quality.set(2);
    return nullptr;
  });
  ASSERT_TRUE(
      wait_until([&] { return checked_option(*shown.window, "orvane.scan.resolution") == 2; }));
  EXPECT_EQ(shown.window->rebuild_count(), rebuilds);

  // An index outside the options shows no option selected.
  shown.root->sender().send([quality]() -> ui::WidgetPtr {
    // There are only three options, so index 7 leaves every option unchecked and checked_option
    // returns -1.
    quality.set(7);
    return nullptr;
  });
  EXPECT_TRUE(
      wait_until([&] { return checked_option(*shown.window, "orvane.scan.resolution") == -1; }));
}

// Whole-number bounds, 1 to 99 by default, give a QSpinBox; fractional bounds give a
// QDoubleSpinBox, as the tests below expect.
std::unique_ptr<ui::NumberInput> copies_input(platform::Cell<double> cell, double min = 1,
                                              double max = 99) {
  auto input = make<ui::NumberInput>();
  input->id = "orvane.print.copies";
  input->label = "Number of copies";
  input->min = min;
  input->max = max;
  input->value = std::move(cell);
  return input;
}

TEST(Controls, NumberInputWritesItsCellWithinTheRange) {
  platform::Cell<double> copies(3.0);
  auto shown = show(column(copies_input(copies)));
  auto* spin = shown.window->findChild<QSpinBox*>("orvane.print.copies");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->accessibleName(), "Number of copies");
  EXPECT_EQ(spin->value(), 3);
  EXPECT_EQ(spin->minimum(), 1);
  EXPECT_EQ(spin->maximum(), 99);

  spin->setFocus();
  // Up steps the value from 3 to 4 and writes the cell at once.
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(copies.get(), 4.0);

  spin->selectAll();
  // Typing "150" cannot take the cell outside 1 to 99; only the range is checked, not the exact
  // value.
  QTest::keyClicks(spin, "150");  // typed beyond the range
  EXPECT_LE(copies.get(), 99.0);
  EXPECT_GE(copies.get(), 1.0);

  // Setting the cell alone does not move the widget; pull_bound_values copies bound values into
  // the realized controls.
  copies.set(12.0);
  pull_bound_values(*shown.window->content());
  EXPECT_EQ(spin->value(), 12);
}

TEST(Controls, NumberInputShowsOddCellValuesWithoutWritingThem) {
  struct Case {
    double stored;
    int shown;
  };
  for (const Case& c :
       {Case{2.5, 2}, Case{3.5, 4}, Case{0.0, 1}, Case{250.0, 99}, Case{std::nan(""), 1}}) {
    platform::Cell<double> copies(c.stored);
    auto shown = show(column(copies_input(copies)));
    auto* spin = shown.window->findChild<QSpinBox*>("orvane.print.copies");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), c.shown) << c.stored;
    // Showing a value is not an edit: the application converts it itself.
    if (std::isnan(c.stored)) {
      EXPECT_TRUE(std::isnan(copies.get()));
    } else {
      EXPECT_EQ(copies.get(), c.stored);
    }
  }
}

TEST(Controls, FractionalRangeGivesADecimalInput) {
  platform::Cell<double> scale(1.25);
  auto shown = show(column(copies_input(scale, 0.5, 2.5)));
  auto* spin = shown.window->findChild<QDoubleSpinBox*>("orvane.print.copies");
  ASSERT_NE(spin, nullptr);
  EXPECT_DOUBLE_EQ(spin->value(), 1.25);
  // Setting the decimal spin box's value writes 2.0 into the cell.
  spin->setValue(2.0);
  EXPECT_DOUBLE_EQ(scale.get(), 2.0);
}

std::unique_ptr<ui::Dropdown> printer_dropdown(std::vector<std::string>* chosen,
                                               std::optional<std::string> current) {
  auto dropdown = make<ui::Dropdown>();
  dropdown->id = "orvane.print.printer";
  dropdown->label = "Printer";
  dropdown->placeholder = "Choose a printer";
  // Each option pairs the value posted on choosing with the text shown. on_choose appends through
  // the pointer, so the vector must outlive the window.
  dropdown->options = {{"Studio_printer", "Studio printer (Ready)"}, {"Office", "Office (Paused)"}};
  dropdown->current = std::move(current);
  dropdown->on_choose = [chosen](const std::string& value) { chosen->push_back(value); };
  return dropdown;
}

TEST(Controls, DropdownShowsThePlaceholderAndPostsTheChoice) {
  std::vector<std::string> chosen;
  auto shown = show(column(printer_dropdown(&chosen, std::nullopt)));
  auto* combo = shown.window->findChild<QComboBox*>("orvane.print.printer");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->accessibleName(), "Printer");
  // With no current value the combo box selects index -1 and shows the placeholder.
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->placeholderText(), "Choose a printer");
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), "Office (Paused)");
  EXPECT_TRUE(chosen.empty());

  combo->setFocus();
  // Down from index -1 selects index 0 and posts its value, "Studio_printer", not its shown text.
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen.back(), "Studio_printer");

  // Programmatic changes (a rebuild showing the current value) post nothing.
  combo->setCurrentIndex(1);
  EXPECT_EQ(chosen.size(), 1u);
}

TEST(Controls, DropdownShowsTheCurrentValue) {
  std::vector<std::string> chosen;
  auto shown = show(column(printer_dropdown(&chosen, std::string("Office"))));
  auto* combo = shown.window->findChild<QComboBox*>("orvane.print.printer");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentIndex(), 1);

  // "Vanished" matches no option's value, so nothing is selected and nothing is posted.
  auto gone = show(column(printer_dropdown(&chosen, std::string("Vanished"))));
  combo = gone.window->findChild<QComboBox*>("orvane.print.printer");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_TRUE(chosen.empty());
}

std::unique_ptr<ui::TextInput> pages_field(std::vector<std::string>* edits, std::string value) {
  auto field = make<ui::TextInput>();
  field->id = "orvane.print.pages";
  field->label = "Pages to print";
  field->placeholder = "All pages";
  field->value = std::move(value);
  field->on_edit = [edits](const std::string& text) { edits->push_back(text); };
  return field;
}

// Each keystroke is handed on; a rebuild that shows a message under the
// field while the user types keeps the field, its text and the keyboard.
TEST(Controls, TextInputPostsEachEditAndKeepsTypingAcrossARebuild) {
  std::vector<std::string> edits;
  auto shown = show(column(pages_field(&edits, "1")));
  shown.window->activateWindow();
  auto* line = shown.window->findChild<QLineEdit*>("orvane.print.pages");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->accessibleName(), "Pages to print");
  EXPECT_EQ(line->placeholderText(), "All pages");
  EXPECT_EQ(line->text(), "1");
  EXPECT_TRUE(line->focusPolicy() & Qt::TabFocus) << "reachable from the keyboard";
  EXPECT_TRUE(edits.empty()) << "showing the value is no edit";

  line->setFocus();
  // Moves the cursor to the end without selecting, so the typed keys append: "1" becomes "1-" and
  // then "1-9".
  line->end(false);
  QTest::keyClicks(line, "-9");
  EXPECT_EQ(edits, (std::vector<std::string>{"1-", "1-9"}));

  const int rebuilds = shown.window->rebuild_count();
  // The new tree keeps the field's value at "1-9" and only adds a message under it.
  shown.root->sender().send(
      [&edits] { return column(pages_field(&edits, "1-9"), text("This document has 4 pages.")); });
  ASSERT_TRUE(wait_until([&] { return shown.window->rebuild_count() > rebuilds; }));
  auto* after = shown.window->findChild<QLineEdit*>("orvane.print.pages");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->text(), "1-9");
  EXPECT_EQ(QApplication::focusWidget(), after);
  // Typing still reaches the kept field: Backspace turns "1-9" into "1-" and posts that.
  QTest::keyClick(after, Qt::Key_Backspace);
  EXPECT_EQ(edits.back(), "1-");

  // The application holding another text (a new print task) shows it.
  shown.root->sender().send([&edits] { return column(pages_field(&edits, "")); });
  ASSERT_TRUE(wait_until([&] {
    auto* field = shown.window->findChild<QLineEdit*>("orvane.print.pages");
    return field && field->text().isEmpty();
  }));
  EXPECT_EQ(edits.back(), "1-") << "a rebuild posts nothing";
}

TEST(Controls, SwitchWritesItsCell) {
  platform::Cell<bool> two_sided(false);
  auto toggle = make<ui::Toggle>();
  toggle->value = two_sided;
  auto shown = show(column(std::move(toggle)));
  auto* control = shown.window->findChild<SwitchButton*>();
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->isChecked());
  // A click turns the switch on and writes true; Space then turns it off again.
  QTest::mouseClick(control, Qt::LeftButton);
  EXPECT_TRUE(two_sided.get());
  control->setFocus();
  QTest::keyClick(control, Qt::Key_Space);
  EXPECT_FALSE(two_sided.get());

  // The switch follows the cell only once pull_bound_values runs.
  two_sided.set(true);
  pull_bound_values(*shown.window->content());
  EXPECT_TRUE(control->isChecked());
}

TEST(Controls, AnIconIsDrawnAgainForTheRatioItPaintsAt) {
  constexpr int kPrinter = 5;
  // The label is 24 logical pixels square, drawn for the ratio the label itself reports.
  IconLabel label(kPrinter, 24);
  const qreal ratio = label.devicePixelRatioF();
  EXPECT_DOUBLE_EQ(label.pixmap().devicePixelRatio(), ratio);
  // As if it had been realized on a screen of another scale.
  for (const qreal other : {ratio + 1.0, 4.0}) {
    // A ratio equal to the label's own would prove nothing, so it is skipped; ratio + 1 never
    // matches, and 4.0 matches only on a screen of ratio 4.
    if (qFuzzyCompare(other, ratio)) continue;
    label.setPixmap(icon_pixmap(kPrinter, 24, other));
    // grab paints the label, which redraws a pixmap drawn for another ratio at the label's own
    // ratio. At ratio 2, for example, it becomes 48 device pixels wide while the label stays 24 by
    // 24.
    label.grab();
    EXPECT_DOUBLE_EQ(label.pixmap().devicePixelRatio(), ratio) << "drawn for " << other;
    EXPECT_EQ(label.pixmap().width(), qRound(24 * ratio));
    EXPECT_EQ(label.size(), QSize(24, 24));
  }
}

}  // namespace
}  // namespace qthost
