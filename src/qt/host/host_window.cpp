/*
 * Hosts the application's toolkit tree in a main window and drives its update loop. Worker wakes
 * (through WakeBridge), control input (after_input) and the idle timer all end in schedule_update,
 * which posts at most one queued run_updates at a time. run_updates applies root updates in
 * time-boxed slices. When the tree reports a structural change, it calls rebuild to realize the
 * tree again; otherwise it pulls cell values into the existing controls. rebuild keeps scroll
 * offsets and the focused named widget when the view signature is unchanged, and one process-wide
 * slot records the open window for dialogs.
 */
#include "qt/host/host_window.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <vector>

#include "qt/controls/theme.hpp"
#include "qt/host/wake_bridge.hpp"
#include "qt/realize/realizer.hpp"
#include "qt/realize/view_signature.hpp"

namespace qthost {
namespace {

// A function-local static, created on first use. QPointer becomes null if the window is destroyed
// without clearing the slot, so current_host_window never hands out a dangling pointer.
QPointer<QWidget>& host_slot() {
  static QPointer<QWidget> window;
  return window;
}

// Offsets of every scroll area under the content in findChildren order, plus the object name of
// the focused widget; an empty name means there is no focus to restore.
struct ScrollState {
  std::vector<QPoint> offsets;
  QString focused;
};

// Null content yields an empty state. Focus is recorded only when the focused widget lies inside
// the content and has an object name, because restore_scroll finds it again by that name in the
// new page.
ScrollState save_scroll(QWidget* content) {
  ScrollState state;
  if (!content) return state;
  for (QScrollArea* area : content->findChildren<QScrollArea*>()) {
    state.offsets.emplace_back(area->horizontalScrollBar()->value(),
                               area->verticalScrollBar()->value());
  }
  if (QWidget* focus = QApplication::focusWidget();
      focus && content->isAncestorOf(focus) && !focus->objectName().isEmpty()) {
    state.focused = focus->objectName();
  }
  return state;
}

// Offsets are matched to areas by position, so this relies on the new page listing the same scroll
// areas in the same order. With differing counts, only the shorter prefix is restored; for
// example, two saved offsets and three areas restore the first two areas.
void restore_scroll(QWidget* content, const ScrollState& state) {
  const auto areas = content->findChildren<QScrollArea*>();
  for (qsizetype i = 0; i < areas.size() && i < static_cast<qsizetype>(state.offsets.size()); ++i) {
    areas[i]->horizontalScrollBar()->setValue(state.offsets[i].x());
    areas[i]->verticalScrollBar()->setValue(state.offsets[i].y());
  }
  if (!state.focused.isEmpty()) {
    // findChild returns the first descendant with that name; when there is none, focus stays where
    // it is.
    if (auto* focus = content->findChild<QWidget*>(state.focused)) focus->setFocus();
  }
}

}  // namespace

QWidget* current_host_window() { return host_slot().data(); }

// The theme is applied only when the instance is a full QApplication rather than a bare
// QCoreApplication. The frame is a zero-margin column that holds one realized page at a time.
HostWindow::HostWindow(ui::WidgetPtr root, HostOptions options, QWidget* parent)
    : QMainWindow(parent), root_(std::move(root)), options_(std::move(options)) {
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    theme::apply(*application);
  }
  setWindowTitle(options_.title);
  frame_ = new QWidget(this);
  auto* layout = new QVBoxLayout(frame_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(frame_);

  idle_timer_.setInterval(kIdleIntervalMs);
  connect(&idle_timer_, &QTimer::timeout, this, [this] { run_updates(); });
  // Wakes from any thread end up in schedule_update on this window's thread.
  wake_ = WakeBridge::install(this, [this] { schedule_update(); });
  // The newest window takes the slot, replacing any earlier one.
  host_slot() = this;

  // The first sync runs before the first rebuild. The structure flag it may raise is discarded
  // because rebuild realizes the whole tree anyway, and the scheduled update then drains anything
  // already pending.
  root_->sync(context_);
  (void)root_->take_structure_dirty();
  rebuild();
  schedule_update();
}

// detach runs first so that no worker wake posts to this object while it is being destroyed. The
// slot is cleared only if it still points at this window.
HostWindow::~HostWindow() {
  wake_->detach();
  idle_timer_.stop();
  if (host_slot() == this) host_slot() = nullptr;
  // The realized widgets go first; they hold no pointers into the tree, but
  // tearing down in this order keeps it that way for anything they own.
  delete frame_;
  frame_ = nullptr;
  // current_ still holds pointers to widgets deleted with the frame; resetting it drops them.
  current_ = {};
}

// Coalesces requests: update_queued_ stays true from posting until the queued lambda starts, so
// any number of calls in between post one run. The flag is cleared before run_updates, so a
// request made during the run posts another.
void HostWindow::schedule_update() {
  if (update_queued_) return;
  update_queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        update_queued_ = false;
        run_updates();
      },
      Qt::QueuedConnection);
}

// A modal dialog whose three buttons get fixed labels and object names so they can be found by
// name. Save is the default and Cancel the escape button. exec returns the standard button
// pressed; any other result, such as closing the dialog, maps to Stay.
CloseChoice ask_before_closing(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved scanned pages"), question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setObjectName(QStringLiteral("orvane.close"));
  struct Button {
    QMessageBox::StandardButton which;
    const char* label;
    const char* id;
  };
  for (const Button& b : {Button{QMessageBox::Save, "Save document", "orvane.close.save"},
                          Button{QMessageBox::Discard, "Discard pages", "orvane.close.discard"},
                          Button{QMessageBox::Cancel, "Stay", "orvane.close.stay"}}) {
    QAbstractButton* button = box.button(b.which);
    button->setText(QString::fromUtf8(b.label));
    button->setObjectName(QString::fromUtf8(b.id));
  }
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return CloseChoice::Save;
    case QMessageBox::Discard:
      return CloseChoice::Discard;
    default:
      return CloseChoice::Stay;
  }
}

// The window closes at once when there is no question function, the question is empty, or there is
// no answer function. Otherwise the guard's answer decides, and an update is scheduled whether or
// not the window stays open.
void HostWindow::closeEvent(QCloseEvent* event) {
  const CloseGuard& guard = options_.close_guard;
  const QString question = guard.question ? guard.question() : QString();
  if (question.isEmpty() || !guard.answer) {
    event->accept();
    return;
  }
  const bool close = guard.answer(ask_before_closing(this, question));
  // The answer may have started something (a save picker) to poll for.
  schedule_update();
  if (close) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Calls the root's update up to kUpdatesPerSlice times and stops at the first call that applies
// nothing. After each applied update it checks the time budget. For example, if 20 updates take 13
// ms, the loop stops after the 20th, sets more, and a fresh queued run continues after the event
// loop has painted and handled input.
bool HostWindow::run_updates() {
  bool changed = false;
  bool more = false;
  QElapsedTimer slice;
  slice.start();
  for (int i = 0; i < kUpdatesPerSlice; ++i) {
    if (!root_->update(context_)) break;
    changed = true;
    if (slice.elapsed() >= kSliceBudgetMs || i + 1 == kUpdatesPerSlice) {
      // Let painting and input in before the rest of a burst.
      more = true;
      break;
    }
  }
  // The flag is read even when nothing was applied: a resource operation
  // dispatched outside update() may also have replaced the view.
  if (root_->take_structure_dirty()) {
    rebuild();
  } else if (changed && current_.root) {
    pull_bound_values(*current_.root);
  }
  if (more) schedule_update();
  // The idle timer runs only while the root asks for idle syncs and stops as soon as it no longer
  // does.
  if (root_->needs_idle_sync()) {
    if (!idle_timer_.isActive()) idle_timer_.start();
  } else {
    idle_timer_.stop();
  }
  return changed;
}

// Computes the view signature first: scroll state is saved only when a page exists and the
// signature matches the previous one, because offsets restored into a different view would land on
// unrelated areas. Repainting is suspended during the swap and restored to its earlier state on
// both exits.
void HostWindow::rebuild() {
  ++rebuild_count_;
  QWidget* previous = current_.root;
  std::string signature = view_signature(*root_);
  const bool same_view = previous && signature == signature_;
  const ScrollState saved = same_view ? save_scroll(previous) : ScrollState{};
  signature_ = std::move(signature);

  RealizeOptions realize_options;
  realize_options.frozen = options_.frozen;
  realize_options.after_input = [this] { schedule_update(); };

  const bool was_enabled = updatesEnabled();
  setUpdatesEnabled(false);
  // Passing current_ lets realize_tree take over old widgets by fingerprint. When it returns the
  // same root widget, the whole page was reused.
  const bool reuse = previous && options_.reuse_widgets;
  current_ = realize_tree(*root_, realize_options, reuse ? &current_ : nullptr);
  QWidget* next = current_.root;
  if (next == previous) {
    // Nothing it shows changed; its controls now act for the new tree.
    pull_bound_values(*next);
    setUpdatesEnabled(was_enabled);
    return;
  }
  // The new page is added before the old one leaves, so the frame always holds a page during the
  // swap.
  frame_->layout()->addWidget(next);
  if (previous) {
    // Out of the window now, deleted once control returns to the event
    // loop: the rebuild may have been asked for by one of its widgets.
    previous->hide();
    frame_->layout()->removeWidget(previous);
    previous->setParent(nullptr);
    previous->deleteLater();
  }
  next->show();
  // Applies the layout now rather than on a later event loop pass.
  frame_->layout()->activate();
  if (same_view) {
    // The scroll ranges exist only once the new page is laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    restore_scroll(next, saved);
  }
  setUpdatesEnabled(was_enabled);
}

}  // namespace qthost
