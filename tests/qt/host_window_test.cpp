// The update loop: updates run from the event loop, one event per update
// call, and a changed structure is realized anew without pulling widgets
// out from under the signal that asked for it.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <thread>

#include "qt/host/host_window.hpp"
#include "tree.hpp"

namespace qthost {
namespace {

using namespace qthost::testing;

struct Shown {
  TestRoot* root = nullptr;
  std::unique_ptr<HostWindow> window;
};

// Builds a TestRoot around the content and hands it to a new HostWindow that owns it. It then
// sizes and shows the window and waits until the root has had at least one update call, so every
// test starts after the first update. The default size is 800x600.
Shown show(ui::WidgetPtr content, QSize size = {800, 600}) {
  auto root = std::make_unique<TestRoot>(std::move(content));
  Shown shown;
  // The raw pointer is taken before the move on the next line, because `root` is empty after that.
  // It stays valid only while `shown.window` lives.
  shown.root = root.get();
  shown.window = std::make_unique<HostWindow>(std::move(root));
  shown.window->resize(size);
  shown.window->show();
  wait_until([&] { return shown.root->update_calls > 0; });
  return shown;
}

// Collects the text of each QLabel under the window that is visible relative to it. A label that
// is hidden within the window does not count, so tests see only what a user could see.
QStringList label_texts(QWidget& window) {
  QStringList texts;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->isVisibleTo(&window)) texts << label->text();
  }
  return texts;
}

// Three events are queued before the event loop gets a turn, and the test expects only the last
// view to end up on screen.
TEST(HostWindow, AppliesQueuedEventsOneByOneAndShowsTheLast) {
  auto shown = show(column(text("Loading")));
  // Only the initial content has been realized when `show` returns.
  EXPECT_EQ(shown.window->rebuild_count(), 1);
  for (const char* name : {"first", "second", "third"}) {
    // Each send queues a builder. The lambda copies the pointer, and the string literals it points
    // to have static storage, so the text is still there when the builder runs later.
    shown.root->sender().send([name] { return column(text(name)); });
  }
  ASSERT_TRUE(wait_until([&] { return label_texts(*shown.window).contains("third"); }));
  // Three events need three update calls, and one more that finds nothing.
  EXPECT_GE(shown.root->update_calls, 4);
  // A burst is applied in one slice and realized once.
  EXPECT_LE(shown.window->rebuild_count(), 4);
  // The initial label is gone, so the views replaced one another rather than piling up.
  EXPECT_FALSE(label_texts(*shown.window).contains("Loading"));
}

// Each click on the button sends a view whose button label differs, so the clicked button has to
// be destroyed. The rule under test is that this happens only after the click handler has
// returned.
TEST(HostWindow, AButtonThatReplacesTheViewIsDeletedOnlyFromTheEventLoop) {
  TestRoot* root = nullptr;
  auto shown = show(column(text("Start")));
  root = shown.root;
  auto sender = root->sender();
  // This is a std::function so that the lambda can send itself again from the button callback
  // through the captured reference. Both it and `sender` outlive every click in the loop below.
  std::function<ui::WidgetPtr()> next_page;
  int pages = 0;
  // Each call counts a page: the first send yields Page 1, and each click yields the next number.
  next_page = [&]() -> ui::WidgetPtr {
    ++pages;
    // The label changes with the page, so the button is not taken over.
    return column(text("Page " + std::to_string(pages)),
                  button("orvane.next", "Next after " + std::to_string(pages),
                         [&] { sender.send(next_page); }));
  };
  sender.send(next_page);
  ASSERT_TRUE(wait_until([&] { return shown.window->findChild<QPushButton*>("orvane.next"); }));

  for (int i = 0; i < 5; ++i) {
    // The QPointer nulls itself when the button is destroyed, so the test can watch for deletion
    // without holding a dangling pointer.
    QPointer<QPushButton> old = shown.window->findChild<QPushButton*>("orvane.next");
    ASSERT_TRUE(old);
    QTest::mouseClick(old, Qt::LeftButton);
    // By the time mouseClick returns, the callback has run and a new view has been sent, yet the
    // button must still exist.
    EXPECT_TRUE(old) << "deleted inside its own click";
    // The button does become null later, which shows the event loop deleted it rather than keeping
    // it.
    ASSERT_TRUE(wait_until([&] { return old.isNull(); }));
  }
  // The initial send plus five clicks makes six calls to next_page, so the last page is Page 6.
  EXPECT_TRUE(label_texts(*shown.window).contains("Page 6"));
}

TEST(HostWindow, ARebuildAskedForWhileASpinBoxEmitsLeavesItAliveUntilTheLoop) {
  // The cell bound to the spin box starts at 1, inside the range 1..99 set below.
  platform::Cell<double> copies(1.0);
  auto input = make<ui::NumberInput>();
  input->id = "orvane.print.copies";
  input->min = 1;
  input->max = 99;
  input->value = copies;
  auto shown = show(column(std::move(input)));
  QPointer<QSpinBox> spin = shown.window->findChild<QSpinBox*>("orvane.print.copies");
  ASSERT_TRUE(spin);

  // Every edit asks for a new view from inside valueChanged.
  auto sender = shown.root->sender();
  // Using `spin` as the context object disconnects this lambda once the spin box is destroyed.
  QObject::connect(spin, &QSpinBox::valueChanged, spin,
                   [sender] { sender.send([] { return column(text("Replaced")); }); });
  spin->setFocus();
  // Two Up presses take the value from 1 to 2 to 3. Each emits valueChanged, and each of those
  // sends a replacement view from inside the signal.
  QTest::keyClick(spin, Qt::Key_Up);
  QTest::keyClick(spin, Qt::Key_Up);
  // The spin box survives both key presses, even though two rebuilds were asked for during its own
  // signal.
  EXPECT_TRUE(spin);
  // Both edits reached the cell before any rebuild ran.
  EXPECT_EQ(copies.get(), 3.0);
  ASSERT_TRUE(wait_until([&] { return spin.isNull(); }));
  EXPECT_TRUE(label_texts(*shown.window).contains("Replaced"));
}

TEST(HostWindow, AChoiceThatRebuildsTheViewShowsTheNewOne) {
  // Records each value passed to on_choose. The view reads the last one back, so the rebuilt
  // dropdown shows the latest choice.
  std::vector<std::string> chosen;
  auto shown = show(column(text("Print a document", true)));
  auto sender = shown.root->sender();
  // The view is a std::function so that on_choose can send the same builder again through the
  // captured reference.
  std::function<ui::WidgetPtr()> view = [&]() -> ui::WidgetPtr {
    auto dropdown = make<ui::Dropdown>();
    dropdown->id = "orvane.print.printer";
    dropdown->options = {{"a", "A"}, {"b", "B"}};
    // Before any choice the dropdown is built without a current value.
    if (!chosen.empty()) dropdown->current = chosen.back();
    dropdown->on_choose = [&](const std::string& value) {
      chosen.push_back(value);
      sender.send(view);
    };
    return column(text("Print a document", true), std::move(dropdown));
  };
  sender.send(view);
  ASSERT_TRUE(wait_until([&] { return shown.window->findChild<QComboBox*>(); }));
  QPointer<QComboBox> combo = shown.window->findChild<QComboBox*>();
  combo->setFocus();
  // The test expects this one key press to produce exactly one choice, "a".
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(chosen, std::vector<std::string>{"a"});
  // The old combo is expected to be destroyed and replaced by a new one, which then shows "a" at
  // index 0.
  ASSERT_TRUE(wait_until([&] { return combo.isNull(); }));
  auto* shown_combo = shown.window->findChild<QComboBox*>();
  ASSERT_NE(shown_combo, nullptr);
  EXPECT_EQ(shown_combo->currentIndex(), 0);
}

// Builds a heading, a version line and 60 buttons in a frame 920 wide, tall enough to scroll in a
// 400-high window. The title and version let a test change the tree a little or a lot.
ui::WidgetPtr tall_page(const std::string& title, int version = 0) {
  auto page = column(text(title, true), text("Version " + std::to_string(version)));
  for (int i = 0; i < 60; ++i) page->push(button("orvane.item." + std::to_string(i), "Item"));
  return page_frame(std::move(page), 920);
}

// Gives the vertical scroll position of the first QScrollArea found, or -1 when there is none, so
// a missing area fails the comparison instead of crashing.
int scroll_of(QWidget& window) {
  auto* area = window.findChild<QScrollArea*>();
  return area ? area->verticalScrollBar()->value() : -1;
}

TEST(HostWindow, TheSameViewKeepsItsScrollPositionAnotherStartsAtTheTop) {
  auto shown = show(tall_page("Print queue"), {800, 400});
  auto* area = shown.window->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // Waits until layout has grown the scroll range past 600; otherwise setValue(600) would be
  // clamped to a smaller maximum.
  ASSERT_TRUE(wait_until([&] { return area->verticalScrollBar()->maximum() > 600; }));
  area->verticalScrollBar()->setValue(600);

  // Unchanged: the same widgets stay. Changed: new widgets, same position.
  for (int version : {0, 1}) {
    const int rebuilds = shown.window->rebuild_count();
    shown.root->sender().send([version] { return tall_page("Print queue", version); });
    // Waits for the realization itself rather than for a fixed delay.
    ASSERT_TRUE(wait_until([&] { return shown.window->rebuild_count() > rebuilds; }));
    EXPECT_EQ(scroll_of(*shown.window), 600) << version;
  }
  // After version 1 the scroll area is a new widget, yet the position of 600 carried over to it.
  EXPECT_NE(shown.window->findChild<QScrollArea*>(), area);

  const int rebuilds = shown.window->rebuild_count();
  // A different title counts as another view, so the new page starts at the top.
  shown.root->sender().send([] { return tall_page("Print history", 1); });
  ASSERT_TRUE(wait_until([&] { return shown.window->rebuild_count() > rebuilds; }));
  EXPECT_EQ(scroll_of(*shown.window), 0);
}

TEST(HostWindow, APageFrameIsCentredInAWideWindowAndFillsANarrowOne) {
  auto shown = show(tall_page("Print queue"), {1280, 800});
  auto* area = shown.window->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // This short wait lets the layout settle after show.
  QTest::qWait(20);
  // The parent of the scroll area is the page frame; its rectangle is mapped into window
  // coordinates.
  const QRect frame(area->parentWidget()->mapTo(shown.window.get(), QPoint(0, 0)),
                    area->parentWidget()->size());
  EXPECT_EQ(frame.width(), 920);
  // The frame is centred when its left margin equals its right one. For example, with a window
  // 1280 wide and a frame 920 wide, left is 180 and right is 1099, and 1280 - 1099 - 1 = 180.
  EXPECT_EQ(frame.left(), shown.window->width() - frame.right() - 1);

  // A window narrower than 920 makes the frame fill the whole width.
  shown.window->resize(520, 820);
  QTest::qWait(20);
  const QRect narrow(area->parentWidget()->mapTo(shown.window.get(), QPoint(0, 0)),
                     area->parentWidget()->size());
  EXPECT_EQ(narrow.left(), 0);
  EXPECT_EQ(narrow.width(), 520);
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
  // A horizontal maximum of 0 means the content is fitted to the width, not scrolled sideways.
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
}

TEST(HostWindow, AWorkerThreadsWakeBringsAnUpdate) {
  auto shown = show(column(text("Before")));
  auto sender = shown.root->sender();
  // The event is sent from another thread, and the join makes sure it is already queued before the
  // main thread starts pumping the loop.
  std::thread worker([sender] { sender.send([] { return column(text("From a worker")); }); });
  worker.join();
  EXPECT_TRUE(wait_until([&] { return label_texts(*shown.window).contains("From a worker"); }));
}

TEST(HostWindow, PollsOnIdleTicksOnlyWhileTheRootAsks) {
  auto shown = show(column(text("Waiting")));
  // The window does not poll while the root's `idle` flag is false.
  EXPECT_FALSE(shown.window->idle_polling());
  shown.root->idle = true;
  // Asks for an update so the root gets a call and can report that it is idle.
  shown.window->schedule_update();
  ASSERT_TRUE(wait_until([&] { return shown.window->idle_polling(); }));
  const int calls = shown.root->update_calls;
  // Three more update calls arrive with no event sent, and they can only come from idle ticks.
  EXPECT_TRUE(wait_until([&] { return shown.root->update_calls >= calls + 3; }));

  shown.root->idle = false;
  // Once `idle` is cleared, the next tick sees it and polling stops.
  ASSERT_TRUE(wait_until([&] { return !shown.window->idle_polling(); }));
  const int settled = shown.root->update_calls;
  // Five idle intervals go by without an update call, so no polling is left running.
  QTest::qWait(5 * HostWindow::kIdleIntervalMs);
  EXPECT_EQ(shown.root->update_calls, settled);
}

TEST(HostWindow, ALongBurstLetsTheEventLoopInBetweenSlices) {
  auto shown = show(column(text("Start")));
  // Twice the slice size plus five events means a single call cannot drain the queue. The last
  // event, the one with a visible view, needs at least three slices.
  const int total = HostWindow::kUpdatesPerSlice * 2 + 5;
  for (int i = 0; i < total; ++i) {
    // These builders return nullptr and only serve to fill the queue.
    shown.root->sender().send([]() -> ui::WidgetPtr { return nullptr; });
  }
  shown.root->sender().send([] { return column(text("Done")); });
  const int calls = shown.root->update_calls;
  // The call is made directly. The test expects it to return true while events remain queued, and
  // to make at most kUpdatesPerSlice update calls in one slice.
  EXPECT_TRUE(shown.window->run_updates());
  EXPECT_LE(shown.root->update_calls - calls, HostWindow::kUpdatesPerSlice);
  // The remaining events run from the event loop until "Done" appears.
  EXPECT_TRUE(wait_until([&] { return label_texts(*shown.window).contains("Done"); }));
}

TEST(HostWindow, FocusStaysOnTheSameControlAcrossARebuildOfTheSameView) {
  int builds = 0;
  // Each call bumps `builds`, so the start button gets a new label and has to be recreated.
  auto view = [&builds] {
    // A new label each time: the focused button is created again.
    ++builds;
    return column(text("Scan a document", true), button("orvane.scan.cancel", "Cancel"),
                  button("orvane.scan.start", "Scan page " + std::to_string(builds)));
  };
  auto shown = show(view());
  // Activating the window lets QApplication::focusWidget report the control that setFocus chose.
  shown.window->activateWindow();
  auto* start = shown.window->findChild<QPushButton*>("orvane.scan.start");
  ASSERT_NE(start, nullptr);
  start->setFocus();
  const int rebuilds = shown.window->rebuild_count();
  shown.root->sender().send(view);
  ASSERT_TRUE(wait_until([&] { return shown.window->rebuild_count() > rebuilds; }));
  auto* again = shown.window->findChild<QPushButton*>("orvane.scan.start");
  ASSERT_NE(again, nullptr);
  // The button is a new widget because its label changed, yet focus moved onto it.
  EXPECT_NE(again, start);
  EXPECT_EQ(QApplication::focusWidget(), again);
}

TEST(HostWindow, UnchangedPartsKeepTheirWidgetsChangedPartsGetNewOnes) {
  // Builds two cards in which only the text of the second card varies between calls.
  auto view = [](const std::string& second) {
    auto first_card = make<ui::Card>();
    first_card->title = "Studio printer";
    first_card->content = text("Ready");
    auto second_card = make<ui::Card>();
    second_card->title = "Office printer";
    second_card->content = text(second);
    return page_frame(column(text("Orvane", true), std::move(first_card), std::move(second_card)),
                      1120);
  };
  auto shown = show(view("Ready"));
  // Finds a card by its accessible name, which the realizer sets from the card title.
  auto card_named = [&](const QString& name) -> QWidget* {
    for (QWidget* widget : shown.window->content()->findChildren<QWidget*>()) {
      if (widget->accessibleName() == name) return widget;
    }
    return nullptr;
  };
  QPointer<QWidget> studio = card_named("Studio printer");
  QPointer<QWidget> office = card_named("Office printer");
  ASSERT_TRUE(studio && office);

  shown.root->sender().send([&] { return view("Paused"); });
  ASSERT_TRUE(wait_until([&] { return label_texts(*shown.window).contains("Paused"); }));
  // The card that did not change keeps its widget, and the card whose text changed gets a new one.
  EXPECT_EQ(card_named("Studio printer"), studio.data());
  EXPECT_NE(card_named("Office printer"), office.data());
  EXPECT_TRUE(studio->isVisible());
  // `last_reused` counts the widgets kept by the last realization, and the first card is at least
  // one of them.
  EXPECT_GE(shown.window->last_reused(), 1);

  // Nothing changed at all: the whole page stays as it is.
  QWidget* content = shown.window->content();
  const int rebuilds = shown.window->rebuild_count();
  shown.root->sender().send([&] { return view("Paused"); });
  ASSERT_TRUE(wait_until([&] { return shown.window->rebuild_count() > rebuilds; }));
  // The content root is the same widget and nothing was created, so the whole page was kept.
  EXPECT_EQ(shown.window->content(), content);
  EXPECT_EQ(shown.window->last_created(), 0);
  EXPECT_TRUE(content->isVisible());
}

TEST(HostWindow, ATakenOverButtonActsForTheNewTree) {
  // Two documents can share a title and state: their "Cancel" buttons look
  // alike but name different documents.
  std::vector<std::string> cancelled;
  // Every view has a Cancel button with the same id and label, but its callback captures a
  // different document name.
  auto view = [&cancelled](const std::string& document) {
    return column(text("Print queue", true),
                  button("orvane.job.cancel", "Cancel",
                         [&cancelled, document] { cancelled.push_back(document); }));
  };
  auto shown = show(view("Studio_printer-41"));
  QPointer<QPushButton> cancel = shown.window->findChild<QPushButton*>("orvane.job.cancel");
  ASSERT_TRUE(cancel);
  const int rebuilds = shown.window->rebuild_count();
  shown.root->sender().send([&] { return view("Studio_printer-42"); });
  ASSERT_TRUE(wait_until([&] { return shown.window->rebuild_count() > rebuilds; }));
  // Because the id and label match, the existing button is taken over instead of being recreated.
  ASSERT_EQ(shown.window->findChild<QPushButton*>("orvane.job.cancel"), cancel.data());
  QTest::mouseClick(cancel, Qt::LeftButton);
  // The click runs the callback from the newer tree, not the one that was in place when the widget
  // was created.
  EXPECT_EQ(cancelled, std::vector<std::string>{"Studio_printer-42"});
}

TEST(HostWindow, TakenOverInputsFollowTheNewTreesCells) {
  // These are two separate cells, starting at 0 and 2.
  platform::Cell<std::size_t> first(0);
  platform::Cell<std::size_t> second(2);
  // The cell is taken by value and moved into the group. The test relies on that copy writing to
  // the same value that `second` reads.
  auto view = [](platform::Cell<std::size_t> cell) {
    auto group = make<ui::ToggleGroup>();
    group->id = "orvane.scan.color";
    group->options = {"Color", "Grayscale", "Text"};
    group->selected = std::move(cell);
    return column(text("Scan a document", true), std::move(group));
  };
  auto shown = show(view(first));
  QPointer<QWidget> group = shown.window->findChild<QWidget*>("orvane.scan.color");
  ASSERT_TRUE(group);
  shown.root->sender().send([&] { return view(second); });
  // The option is looked up again inside the wait, until the checked third option appears.
  auto* option = shown.window->findChild<QPushButton*>("orvane.scan.color.option.2");
  ASSERT_TRUE(wait_until([&] {
    option = shown.window->findChild<QPushButton*>("orvane.scan.color.option.2");
    // The third option is checked, so the group that was taken over now reflects the value of
    // `second`, which is 2.
    return option && option->isChecked();
  }));
  EXPECT_EQ(shown.window->findChild<QWidget*>("orvane.scan.color"), group.data());
  auto* grayscale = shown.window->findChild<QPushButton*>("orvane.scan.color.option.1");
  ASSERT_NE(grayscale, nullptr);
  QTest::mouseClick(grayscale, Qt::LeftButton);
  // The click writes 1 into the cell of the new tree and leaves the cell of the old tree
  // untouched.
  EXPECT_EQ(second.get(), 1u);
  EXPECT_EQ(first.get(), 0u);
}

TEST(HostWindow, AChoiceTheApplicationIgnoredIsUndoneOnTheTakenOverDropdown) {
  auto shown = show(column(text("Print a document", true)));
  auto sender = shown.root->sender();
  std::function<ui::WidgetPtr()> view = [&]() -> ui::WidgetPtr {
    auto dropdown = make<ui::Dropdown>();
    dropdown->id = "orvane.print.printer";
    dropdown->options = {{"a", "A"}, {"b", "B"}};
    dropdown->current = "a";
    // The application answers every choice with the same view.
    dropdown->on_choose = [&](const std::string&) { sender.send(view); };
    return column(text("Print a document", true), std::move(dropdown));
  };
  sender.send(view);
  ASSERT_TRUE(wait_until([&] { return shown.window->findChild<QComboBox*>() != nullptr; }));
  auto* combo = shown.window->findChild<QComboBox*>();
  EXPECT_EQ(combo->currentIndex(), 0);
  const int rebuilds = shown.window->rebuild_count();
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  // Right after the key press, the combo shows the user's pick until the rebuild runs.
  EXPECT_EQ(combo->currentIndex(), 1);
  ASSERT_TRUE(wait_until([&] { return shown.window->rebuild_count() > rebuilds; }));
  EXPECT_EQ(shown.window->findChild<QComboBox*>(), combo);
  // After the rebuild the same combo is kept, but it is reset to index 0 because the tree still
  // says "a".
  EXPECT_EQ(combo->currentIndex(), 0);
}

// Closing asks only when the guard has a question, and the answer decides
// whether the window goes.
TEST(HostWindow, ClosingWithUnsavedWorkAsksFirst) {
  // Each case gives the dialog button to press, the choice the guard should get and whether the
  // close goes through.
  struct Case {
    const char* button;  // in the dialog; null: not asked at all
    CloseChoice choice;
    bool closes;
  };
  // Only Discard lets the window close, since `answer` returns true just for that choice. With no
  // question, the window closes without asking.
  for (const Case c : {Case{"orvane.close.stay", CloseChoice::Stay, false},
                       Case{"orvane.close.save", CloseChoice::Save, false},
                       Case{"orvane.close.discard", CloseChoice::Discard, true},
                       Case{nullptr, CloseChoice::Stay, true}}) {
    SCOPED_TRACE(c.button ? c.button : "nothing unsaved");
    std::vector<CloseChoice> answers;
    HostOptions options;
    // An empty QString means there is nothing unsaved, so no dialog is expected.
    options.close_guard.question = [&] {
      return c.button ? QStringLiteral("2 scanned pages are not saved yet.") : QString();
    };
    options.close_guard.answer = [&](CloseChoice choice) {
      answers.push_back(choice);
      return choice == CloseChoice::Discard;
    };
    // Each case builds a new window, since `options` is moved into it.
    HostWindow window(std::make_unique<TestRoot>(column(text("Scanning"))), std::move(options));
    window.show();
    QString asked;
    QStringList labels;
    if (c.button) {
      // close() blocks in the modal dialog. A zero-delay timer fires inside the dialog's event
      // loop, where it reads the dialog and presses the chosen button.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT here returns only from this lambda, not from the test.
        ASSERT_NE(box, nullptr);
        asked = box->text();
        for (QAbstractButton* b : box->buttons()) labels << b->text();
        auto* button = box->findChild<QAbstractButton*>(QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        button->click();
      });
    }
    // close() returns whether the window actually closed.
    EXPECT_EQ(window.close(), c.closes);
    EXPECT_EQ(window.isVisible(), !c.closes);
    if (c.button) {
      EXPECT_EQ(asked, QStringLiteral("2 scanned pages are not saved yet."));
      labels.sort();
      // The labels are sorted so the check does not depend on the order the message box puts its
      // buttons in.
      EXPECT_EQ(labels, (QStringList{"Discard pages", "Save document", "Stay"}));
      EXPECT_EQ(answers, std::vector<CloseChoice>{c.choice});
    } else {
      EXPECT_TRUE(answers.empty());
    }
  }
}

}  // namespace
}  // namespace qthost
