// What a screen reader and a keyboard user meet in realized trees: every
// control's role, name, state and value over Qt's accessibility interfaces,
// notices announced as they appear, and Tab, Space and Escape.

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "qt/controls/accessibility.hpp"
#include "qt/controls/focus_button.hpp"
#include "qt/controls/switch_button.hpp"
#include "qt/host/host_window.hpp"
#include "qt/realize/realizer.hpp"
#include "tree.hpp"

namespace qthost {
namespace {

using namespace qthost::testing;

// Keeps the window, which owns the TestRoot, together with a raw pointer to that root. Tests send
// trees through the root and look up widgets through the window, so the pointer is only usable
// while the window lives.
struct Shown {
  TestRoot* root = nullptr;
  std::unique_ptr<HostWindow> window;
};

// Takes the root's address before moving it into the HostWindow, then shows the window at a fixed
// size. It waits for the root's first update so that tests query the initial content and not an
// empty window.
Shown show(ui::WidgetPtr content) {
  auto root = std::make_unique<TestRoot>(std::move(content));
  Shown shown;
  shown.root = root.get();
  shown.window = std::make_unique<HostWindow>(std::move(root));
  shown.window->resize(900, 700);
  shown.window->show();
  wait_until([&] { return shown.root->update_calls > 0; });
  return shown;
}

// The widgets announced to assistive technology while one test runs.
class Announcements {
 public:
  // Records every widget the realizer announces, in order and with repeats, so a test can check
  // that a notice was heard exactly once.
  Announcements() {
    set_announcement_listener([this](QWidget& widget) { heard.push_back(&widget); });
  }
  // Clearing the listener with an empty function keeps later tests from writing into this
  // destroyed object. Copying is deleted because the listener captures this one instance.
  ~Announcements() { set_announcement_listener({}); }
  Announcements(const Announcements&) = delete;
  Announcements& operator=(const Announcements&) = delete;

  std::vector<QWidget*> heard;
};

// Searches depth first, checking a node before its children, and returns the first interface whose
// role and Name both match. A null root, or a null child from child(i), returns nullptr for that
// branch, so the search goes on with the siblings.
QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role,
                           const QString& name) {
  if (!root) return nullptr;
  if (root->role() == role && root->text(QAccessible::Name) == name) return root;
  for (int i = 0; i < root->childCount(); ++i) {
    if (QAccessibleInterface* found = find(root->child(i), role, name)) return found;
  }
  return nullptr;
}

// The group's label equals its first option's text, so lookups must tell the Grouping from the
// RadioButton by role. The cell is taken by value, yet tests read changes back from their own
// copy, so copies share one value.
std::unique_ptr<ui::ToggleGroup> choice(platform::Cell<std::size_t> cell) {
  auto group = make<ui::ToggleGroup>();
  group->id = "orvane.scan.mode";
  group->label = "Colour";
  group->options = {"Colour", "Greyscale", "Black and white"};
  group->selected = std::move(cell);
  return group;
}

// The toggle has no label of its own; the tests expect its name, and its label relation, to come
// from the text before it in the row.
ui::WidgetPtr both_sides_row(platform::Cell<bool> cell) {
  auto toggle = make<ui::Toggle>();
  toggle->value = std::move(cell);
  auto text_widget = make<ui::Text>();
  text_widget->text = "Print on both sides";
  return row(std::move(text_widget), make<ui::Spacer>(), std::move(toggle));
}

ui::WidgetPtr titled_card(std::string title, ui::WidgetPtr content) {
  auto card = make<ui::Card>();
  card->title = std::move(title);
  card->content = std::move(content);
  return card;
}

// mode starts at 1, so the second option ("Greyscale") is the checked one, and copies starts at 3
// within 1 to 99.
TEST(Accessibility, EveryControlKindTellsItsRoleNameStateAndValue) {
  platform::Cell<bool> two_sided(false);
  platform::Cell<std::size_t> mode(1);
  platform::Cell<double> copies(3);
  auto copies_input = make<ui::NumberInput>();
  copies_input->id = "orvane.print.copies";
  copies_input->label = "Number of copies";
  copies_input->min = 1;
  copies_input->max = 99;
  copies_input->value = copies;
  auto preview = make<ui::PagePreview>();
  preview->label = "Preview of report.pdf";
  preview->page = 2;
  preview->page_count = 5;
  auto bar = make<ui::ProgressBar>();
  bar->label = "Scanning";
  bar->fraction = 0.5;
  auto shown = show(column(
      button("orvane.back", "Orvane"),
      titled_card("Printing options", column(std::move(copies_input), both_sides_row(two_sided))),
      choice(mode), std::move(preview), std::move(bar), button("orvane.print.start", "Print")));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown.window.get());
  ASSERT_NE(window, nullptr);

  // The back control says where it goes; other buttons keep their label.
  QAccessibleInterface* back = find(window, QAccessible::Button, "Back to Orvane");
  ASSERT_NE(back, nullptr);
  EXPECT_NE(find(window, QAccessible::Button, "Print"), nullptr);

  QAccessibleInterface* card = find(window, QAccessible::Grouping, "Printing options");
  ASSERT_NE(card, nullptr);

  // The switch is a named check box inside its card, and can be toggled
  // through its action.
  QAccessibleInterface* both = find(card, QAccessible::CheckBox, "Print on both sides");
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(both->state().checkable);
  EXPECT_FALSE(both->state().checked);
  ASSERT_NE(both->actionInterface(), nullptr);
  // The toggle action writes the bound cell and updates the checked state at once, so both are
  // read back without waiting.
  both->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(two_sided.get());
  EXPECT_TRUE(both->state().checked);

  QAccessibleInterface* spin = find(card, QAccessible::SpinBox, "Number of copies");
  ASSERT_NE(spin, nullptr);
  ASSERT_NE(spin->valueInterface(), nullptr);
  EXPECT_EQ(spin->valueInterface()->currentValue().toInt(), 3);
  EXPECT_EQ(spin->valueInterface()->minimumValue().toInt(), 1);
  EXPECT_EQ(spin->valueInterface()->maximumValue().toInt(), 99);

  // One-of-many: radio buttons inside a group named by the choice.
  QAccessibleInterface* group = find(window, QAccessible::Grouping, "Colour");
  ASSERT_NE(group, nullptr);
  QStringList options;
  QList<bool> checked;
  // Each child must be a checkable radio button. Names and checks are collected in child order and
  // compared as whole lists, so the children must follow the order of the options.
  for (int i = 0; i < group->childCount(); ++i) {
    QAccessibleInterface* option = group->child(i);
    EXPECT_EQ(option->role(), QAccessible::RadioButton);
    EXPECT_TRUE(option->state().checkable);
    options << option->text(QAccessible::Name);
    checked << bool(option->state().checked);
  }
  EXPECT_EQ(options, (QStringList{"Colour", "Greyscale", "Black and white"}));
  EXPECT_EQ(checked, (QList<bool>{false, true, false}));
  // Child 2 is "Black and white". Pressing it writes index 2 into mode and unchecks option 1, so
  // only one option is ever checked.
  QAccessibleInterface* last = group->child(2);
  ASSERT_NE(last->actionInterface(), nullptr);
  EXPECT_TRUE(
      last->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(mode.get(), 2u);
  EXPECT_TRUE(last->state().checked);
  EXPECT_FALSE(group->child(1)->state().checked);

  // The page preview's picture has a text alternative.
  QAccessibleInterface* page = find(window, QAccessible::Graphic, "Preview of report.pdf");
  ASSERT_NE(page, nullptr);
  // The description is built from page and page_count: 2 and 5 give "Page 2 of 5".
  EXPECT_EQ(page->text(QAccessible::Description), "Page 2 of 5");

  QAccessibleInterface* progress = find(window, QAccessible::ProgressBar, "Scanning");
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(progress->valueInterface(), nullptr);
}

// A card drawn without a title of its own (a printer on the dashboard) is
// still a group a screen reader can name: by the first text it shows.
TEST(Accessibility, ACardWithoutATitleIsNamedByItsFirstText) {
  // Builds a plain Text widget for the rows below.
  auto text = [](std::string words) {
    auto widget = make<ui::Text>();
    widget->text = std::move(words);
    return widget;
  };
  auto card = make<ui::Container>();
  card->card_look = true;
  // Of the two texts, the first, "Hallway printer", names the group and "Ready" does not; the
  // button is still found inside that group.
  card->with_child(column(text("Hallway printer"), text("Ready"), button("orvane.open", "Open")));
  auto shown = show(column(std::move(card)));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown.window.get());
  ASSERT_NE(window, nullptr);

  QAccessibleInterface* group = find(window, QAccessible::Grouping, "Hallway printer");
  ASSERT_NE(group, nullptr);
  EXPECT_NE(find(group, QAccessible::Button, "Open"), nullptr);
}

// What labels a control for a screen reader: the names of the interfaces
// in its label relation.
QStringList labels_of(QAccessibleInterface* control) {
  // Collects the Name of each interface in the Label relation, in the order Qt returns them. A
  // control with no label relation gives an empty list.
  QStringList names;
  for (const auto& [other, relation] : control->relations(QAccessible::Label)) {
    names << other->text(QAccessible::Name);
  }
  return names;
}

TEST(Accessibility, AFieldIsLabelledByTheTextBeforeItInItsRow) {
  auto text = [](std::string words) {
    auto widget = make<ui::Text>();
    widget->text = std::move(words);
    return widget;
  };
  auto paper = make<ui::Dropdown>();
  paper->id = "orvane.print.paper";
  paper->label = "Paper size";
  paper->options = {{"iso_a4_210x297mm", "A4"}, {"na_letter_8.5x11in", "Letter"}};
  paper->current = "iso_a4_210x297mm";
  auto pages = make<ui::TextInput>();
  pages->id = "orvane.print.pages";
  pages->label = "Pages to print";
  auto copies = make<ui::NumberInput>();
  copies->label = "Number of copies";
  copies->min = 1;
  copies->max = 99;
  copies->value = platform::Cell<double>(1);
  // A switch with a label of its own is not relabelled by its row.
  auto own_label = make<ui::Toggle>();
  own_label->label = "Skip blank pages";
  auto shown = show(column(
      row(text("Paper size"), make<ui::Spacer>(), std::move(paper)),
      row(text("Pages"), std::move(pages)), row(text("Copies"), std::move(copies)),
      both_sides_row(platform::Cell<bool>(false)), row(text("Blank pages"), std::move(own_label))));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown.window.get());
  ASSERT_NE(window, nullptr);

  // On Linux Qt names a combo box by the option it shows; what it is for
  // comes from the label relation.
  const struct {
    QAccessible::Role role;
    QString name;
    QStringList labels;
  } controls[] = {
      {QAccessible::ComboBox, "A4", {"Paper size"}},
      {QAccessible::EditableText, "Pages to print", {"Pages"}},
      {QAccessible::SpinBox, "Number of copies", {"Copies"}},
      {QAccessible::CheckBox, "Print on both sides", {"Print on both sides"}},
      {QAccessible::CheckBox, "Skip blank pages", {}},
  };
  // SCOPED_TRACE tags any failure with the control's name. The ASSERT stops the whole test at the
  // first control that is missing.
  for (const auto& control : controls) {
    SCOPED_TRACE(control.name.toStdString());
    QAccessibleInterface* found = find(window, control.role, control.name);
    ASSERT_NE(found, nullptr);
    // The both-sides switch is named and labelled by the same row text. "Skip blank pages" has its
    // own label, so the row's "Blank pages" gives it no relation at all.
    EXPECT_EQ(labels_of(found), control.labels);
  }
}

TEST(Accessibility, ButtonsThatMarkTheChosenOneAreRadioButtonsOfOneChoice) {
  int feeder_pressed = 0;
  // Both scanner buttons share one id, and the first carries the "Selected: " mark. That makes
  // them radio buttons of one choice, and the mark is dropped from the name.
  auto shown = show(column(
      titled_card("Scanner", column(button("orvane.scan.device", "Selected: Flatbed scanner"),
                                    button("orvane.scan.device", "Document feeder",
                                           [&] { ++feeder_pressed; }))),
      // Buttons that share an id without a mark stay buttons.
      column(button("orvane.open", "Open"), button("orvane.open", "Open"))));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown.window.get());
  ASSERT_NE(window, nullptr);

  // No button keeps the marked text as its name.
  EXPECT_EQ(find(window, QAccessible::Button, "Selected: Flatbed scanner"), nullptr);
  QAccessibleInterface* flatbed = find(window, QAccessible::RadioButton, "Flatbed scanner");
  QAccessibleInterface* feeder = find(window, QAccessible::RadioButton, "Document feeder");
  ASSERT_NE(flatbed, nullptr);
  ASSERT_NE(feeder, nullptr);
  EXPECT_TRUE(flatbed->state().checked);
  EXPECT_FALSE(feeder->state().checked);
  // Both sit in one group, named by the card they are in.
  ASSERT_NE(flatbed->parent(), nullptr);
  EXPECT_EQ(flatbed->parent()->role(), QAccessible::Grouping);
  EXPECT_EQ(flatbed->parent()->text(QAccessible::Name), "Scanner");
  // Both radio buttons belong to one group, checked by comparing the objects behind the two parent
  // interfaces.
  EXPECT_EQ(feeder->parent()->object(), flatbed->parent()->object());

  ASSERT_NE(feeder->actionInterface(), nullptr);
  // Pressing the unchecked radio button runs that button's own action once.
  feeder->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(feeder_pressed, 1);

  // The two "Open" buttons share an id but neither carries the mark, so both stay plain buttons.
  EXPECT_NE(find(window, QAccessible::Button, "Open"), nullptr);
  EXPECT_EQ(find(window, QAccessible::RadioButton, "Open"), nullptr);
}

TEST(Accessibility, ANoticeIsAnnouncedOnceWhenItAppears) {
  Announcements announcements;
  auto shown = show(column(text("Nothing yet")));
  auto make_notice = [] {
    auto banner = make<ui::Banner>();
    banner->tone = ui::Tone::Error;
    banner->title = "Printing failed";
    banner->detail = "The printer stopped.";
    return column(std::move(banner), text("Nothing yet"));
  };
  // Showing the first tree, which holds no banner, announces nothing.
  EXPECT_TRUE(announcements.heard.empty());
  auto notice_now = [&] {
    return find(QAccessible::queryAccessibleInterface(shown.window.get()),
                QAccessible::AlertMessage, "Printing failed");
  };
  // send posts a function that builds the next tree. The test then waits until an AlertMessage
  // named by the banner's title shows up.
  shown.root->sender().send([&] { return make_notice(); });
  ASSERT_TRUE(wait_until([&] { return notice_now() != nullptr; }));
  QAccessibleInterface* notice = notice_now();
  EXPECT_EQ(notice->text(QAccessible::Description), "The printer stopped.");
  // Exactly one announcement, and it is the widget behind the alert. If the object is not a
  // widget, the cast is skipped and nullptr is compared instead, so the check fails rather than
  // casting.
  EXPECT_EQ(
      announcements.heard,
      (std::vector<QWidget*>{
          notice->object()->isWidgetType() ? static_cast<QWidget*>(notice->object()) : nullptr}));

  // The same notice in the next tree is kept and not announced again; a new
  // one is.
  shown.root->sender().send([&] { return make_notice(); });
  // The count is read after the send, which may already have been applied. Waiting for two further
  // updates lets the check run after the repeated tree, not before it.
  const int calls = shown.root->update_calls;
  ASSERT_TRUE(wait_until([&] { return shown.root->update_calls > calls + 1; }));
  EXPECT_EQ(announcements.heard.size(), 1u);

  shown.root->sender().send([&] {
    auto banner = make<ui::Banner>();
    banner->tone = ui::Tone::Success;
    banner->title = "Sent to the printer";
    return column(std::move(banner));
  });
  // A banner with a new title is announced again. The Success tone makes it a Notification, where
  // the Error tone gave an AlertMessage.
  ASSERT_TRUE(wait_until([&] { return announcements.heard.size() == 2; }));
  QAccessibleInterface* done = QAccessible::queryAccessibleInterface(announcements.heard.back());
  EXPECT_EQ(done->role(), QAccessible::Notification);
  EXPECT_EQ(done->text(QAccessible::Name), "Sent to the printer");
}

// Focus order from the first control on, by Tab.
std::vector<QWidget*> tab_through(QWidget& window, int steps) {
  // Records the focused widget before each Tab. Five steps therefore give the start plus four
  // moves, enough to see focus wrap back to the first control.
  std::vector<QWidget*> order;
  for (int i = 0; i < steps; ++i) {
    order.push_back(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  (void)window;
  return order;
}

TEST(Keyboard, TabFollowsReadingOrderAndSpaceAndEscapeAct) {
  int backs = 0;
  int prints = 0;
  platform::Cell<bool> two_sided(false);
  platform::Cell<std::size_t> mode(0);
  auto shown = show(column(button("orvane.back", "Orvane", [&] { ++backs; }),
                           titled_card("Printing options", both_sides_row(two_sided)), choice(mode),
                           button("orvane.print.start", "Print", [&] { ++prints; })));
  // Key clicks reach focus only in the active window, so the test waits for activation before
  // focusing anything.
  shown.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown.window.get()));
  auto* back = shown.window->findChild<QPushButton*>("orvane.back");
  auto* both = shown.window->findChild<SwitchButton*>();
  // Each option of a choice is named by the group id plus ".option." and its index.
  auto* first_option = shown.window->findChild<QPushButton*>("orvane.scan.mode.option.0");
  auto* print = shown.window->findChild<QPushButton*>("orvane.print.start");
  ASSERT_TRUE(back && both && first_option && print);
  // Giving focus with TabFocusReason makes the focus count as keyboard focus.
  back->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(wait_until([&] { return QApplication::focusWidget() == back; }));

  // A choice group is one stop, at its selected option.
  const auto order = tab_through(*shown.window, 5);
  // mode is 0, so the choice's stop is option 0. The card adds no stop of its own, and the fifth
  // entry, back again, shows Tab wrapping around.
  EXPECT_EQ(order, (std::vector<QWidget*>{back, both, first_option, print, back}));

  // Arrow keys move within the choice and select; the ring follows.
  first_option->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(static_cast<FocusButton*>(first_option)->shows_focus_ring());
  // Right moves from option 0 to option 1: it writes 1 into mode and moves focus, and with it the
  // ring.
  QTest::keyClick(first_option, Qt::Key_Right);
  EXPECT_EQ(mode.get(), 1u);
  auto* second_option = shown.window->findChild<FocusButton*>("orvane.scan.mode.option.1");
  ASSERT_NE(second_option, nullptr);
  EXPECT_TRUE(second_option->hasFocus());
  EXPECT_TRUE(second_option->shows_focus_ring());

  print->setFocus(Qt::TabFocusReason);
  // Space presses the button at once; Return reaches the action later, so the test waits for the
  // second print.
  QTest::keyClick(print, Qt::Key_Space);
  EXPECT_EQ(prints, 1);
  QTest::keyClick(print, Qt::Key_Return);
  ASSERT_TRUE(wait_until([&] { return prints == 2; }));
  both->setFocus(Qt::TabFocusReason);
  // Space turns the switch on and Enter turns it off again, and each writes the cell.
  QTest::keyClick(both, Qt::Key_Space);
  EXPECT_TRUE(two_sided.get());
  QTest::keyClick(both, Qt::Key_Enter);
  EXPECT_FALSE(two_sided.get());

  // Focus a click gives shows no ring.
  QTest::mouseClick(print, Qt::LeftButton);
  EXPECT_EQ(prints, 3);
  EXPECT_TRUE(print->hasFocus());
  EXPECT_FALSE(static_cast<FocusButton*>(print)->shows_focus_ring());

  // Escape pressed on the Print button runs the back button's action once.
  QTest::keyClick(print, Qt::Key_Escape);
  EXPECT_EQ(backs, 1);
}

}  // namespace
}  // namespace qthost
