/*
 * Draws a two-state switch over a QCheckBox and keeps it in step with a boolean cell. A user
 * toggle writes to the cell and then runs after_input. pull_from_cell and rebind bring the cell's
 * value in without writing it back.
 */
#include "qt/controls/switch_button.hpp"

#include <QKeyEvent>
#include <QPainter>

#include "ui/widgets.hpp"

#include "qt/controls/theme.hpp"

namespace qthost {

SwitchButton::SwitchButton(platform::Cell<bool> cell, const AfterInput& after_input,
                           QWidget* parent)
    : QCheckBox(parent), cell_(std::move(cell)) {
  // Set before the toggled connection exists, so the starting value is not written back to the
  // cell.
  setChecked(cell_.get());
  setCursor(Qt::PointingHandCursor);
  connect(this, &QCheckBox::toggled, this, [this, after_input](bool on) {
    cell_.set(on);
    if (after_input) after_input();
  });
}

void SwitchButton::pull_from_cell() {
  const bool on = cell_.get();
  if (on == isChecked()) return;
  // With signals blocked, toggled does not fire, so a value read from the cell is neither written
  // back nor passed to after_input. The earlier blocking state is restored rather than forced off.
  const bool blocked = blockSignals(true);
  setChecked(on);
  blockSignals(blocked);
}

bool SwitchButton::rebind(const ui::Widget& model) {
  const auto* toggle = dynamic_cast<const ui::Toggle*>(&model);
  // A model of another kind returns false and leaves the binding unchanged.
  if (!toggle) return false;
  cell_ = toggle->value;
  pull_from_cell();
  return true;
}

QSize SwitchButton::sizeHint() const { return QSize(44, 24); }

void SwitchButton::keyPressEvent(QKeyEvent* event) {
  // Enter flips a switch as Space does; a check box alone ignores it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
    click();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

// The whole widget rect takes clicks, not just QCheckBox's indicator area.
bool SwitchButton::hitButton(const QPoint& position) const { return rect().contains(position); }

void SwitchButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The 44 by 24 track is centred vertically; in a widget 30 high, its top is at 3.
  const QRectF track = QRectF(0, 0, 44, 24).translated(0, (height() - 24) / 2.0);
  const QColor track_colour = isChecked() ? theme::kAccent : theme::kTrack;
  painter.setPen(Qt::NoPen);
  painter.setBrush(isEnabled() ? track_colour : track_colour.darker(150));
  painter.drawRoundedRect(track, 12, 12);
  // The 18-pixel knob sits 3 pixels in from either end: when checked, it starts at 44 - 21 = 23
  // and ends at 41.
  const qreal knob_x = isChecked() ? track.right() - 21 : track.left() + 3;
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(knob_x, track.top() + 3, 18, 18));
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme::kAccent.lighter(140), 2));
    painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 13, 13);
  }
}

}  // namespace qthost
