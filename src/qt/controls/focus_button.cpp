/*
 * Keyboard handling and focus-ring painting for FocusButton: key presses and focus events decide
 * whether keyboard_focus_ is set, and paintEvent draws the ring only while the button has focus
 * and that flag is on.
 */
#include "qt/controls/focus_button.hpp"

#include <QKeyEvent>
#include <QPainter>

#include "qt/controls/theme.hpp"

namespace qthost {

FocusButton::FocusButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void FocusButton::keyPressEvent(QKeyEvent* event) {
  // Only a plain, first press counts: an auto-repeated Enter held down would otherwise click again
  // and again, and a modified Enter goes to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
    keyboard_focus_ = true;
    animateClick();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void FocusButton::focusInEvent(QFocusEvent* event) {
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      keyboard_focus_ = true;
      break;
    case Qt::OtherFocusReason:
      // Arrow keys inside a choice group move focus with this reason.
      break;
    // A mouse click, a window becoming active or a closing popup clears the ring.
    default:
      keyboard_focus_ = false;
      break;
  }
  QPushButton::focusInEvent(event);
}

void FocusButton::focusOutEvent(QFocusEvent* event) {
  // Focus moved on by arrow keys stays keyboard focus in the next option.
  if (event->reason() != Qt::OtherFocusReason) keyboard_focus_ = false;
  QPushButton::focusOutEvent(event);
}

void FocusButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (!shows_focus_ring()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(theme::kFocusRing, 2));
  // Inset by one pixel so the 2-pixel pen, centred on the path, stays inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

}  // namespace qthost
