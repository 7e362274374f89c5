/*
 * Edits a crop area held in a shared cell as fractions 0..1 of the page. Reads go through
 * current(), which sanitizes the cell value. Changes go through write(), which sanitizes, skips
 * unchanged values, stores the value, refreshes the accessible description and the painting, then
 * calls after-input. A mouse press picks the drag kind from where it lands and records the
 * selection at that moment. Pixels and fractions convert through image_rect, the page's area
 * inside an 8-pixel margin.
 */
#include "qt/controls/crop_editor.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "qt/controls/theme.hpp"

namespace qthost {
namespace {

constexpr int kMargin = 8;
constexpr qreal kHandleReach = 10.0;
constexpr qreal kClickDistance = 4.0;

// Non-finite values take the fallback; all others are clamped into 0..1.
double unit(double value, double fallback) {
  return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : fallback;
}

// Orders two edges and widens them to the minimum span without leaving 0..1.
void fix_span(double& low, double& high) {
  if (low > high) std::swap(low, high);
  // Example: 0.98 and 0.99 are too close, so high becomes 1.0 and low 0.95. Low is recomputed from
  // high, so neither edge leaves 0..1.
  if (high - low >= kMinimumCropSpan) return;
  high = std::min(1.0, low + kMinimumCropSpan);
  low = std::max(0.0, high - kMinimumCropSpan);
}

// Moves one edge, keeping the minimum span to the opposite edge.
double moved_low_edge(double wanted, double high) {
  // Keeps the low edge at least kMinimumCropSpan below high: with high at 0.5, a wanted 0.48
  // becomes 0.45. This relies on high being at least kMinimumCropSpan, as it is in a sanitized
  // selection.
  return std::clamp(wanted, 0.0, high - kMinimumCropSpan);
}
double moved_high_edge(double wanted, double low) {
  return std::clamp(wanted, low + kMinimumCropSpan, 1.0);
}

}  // namespace

ui::CropSelection sanitized(ui::CropSelection s) {
  s.left = unit(s.left, 0.0);
  s.top = unit(s.top, 0.0);
  // Unreadable right or bottom edges fall back to 1, so a wholly unreadable selection becomes the
  // whole page.
  s.right = unit(s.right, 1.0);
  s.bottom = unit(s.bottom, 1.0);
  fix_span(s.left, s.right);
  fix_span(s.top, s.bottom);
  return s;
}

CropEditor::CropEditor(const ui::ImageCropEditor& editor, AfterInput after_input, QWidget* parent)
    : QWidget(parent),
      image_(wrap_rgba(editor.pixels, editor.width, editor.height)),
      cell_(editor.selection),
      after_input_(std::move(after_input)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setCursor(Qt::CrossCursor);
  setAccessibleName(QStringLiteral("Crop area"));
  setToolTip(QStringLiteral(
      "Drag to choose the area to keep. Arrow keys move it, Shift+arrows move the right and "
      "bottom edges, Ctrl+arrows move the left and top edges, Home selects the whole page."));
  describe();
}

void CropEditor::pull_from_cell() {
  describe();
  update();
}

bool CropEditor::rebind(const ui::Widget& model) {
  const auto* editor = dynamic_cast<const ui::ImageCropEditor*>(&model);
  if (!editor) return false;
  cell_ = editor->selection;
  pull_from_cell();
  return true;
}

ui::CropSelection CropEditor::current() const { return sanitized(cell_.get()); }

void CropEditor::write(ui::CropSelection selection) {
  selection = sanitized(selection);
  // An unchanged selection writes nothing and skips after-input, so dragging over the same spot
  // posts no updates.
  if (selection == cell_.get()) return;
  cell_.set(selection);
  describe();
  update();
  if (after_input_) after_input_();
}

void CropEditor::describe() {
  const ui::CropSelection s = current();
  // Percentages are rounded, so 0.125 is read out as 13%.
  auto percent = [](double v) { return QString::number(std::lround(v * 100)); };
  setAccessibleDescription(
      QStringLiteral("Left %1%, top %2%, right %3%, bottom %4%")
          .arg(percent(s.left), percent(s.top), percent(s.right), percent(s.bottom)));
}

QRect CropEditor::image_rect() const {
  return fit_rect(image_.size(), rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

QPointF CropEditor::to_fraction(QPointF position) const {
  const QRectF area = image_rect();
  // An empty page area maps every point to the origin instead of dividing by zero.
  if (area.isEmpty()) return {};
  return {std::clamp((position.x() - area.left()) / area.width(), 0.0, 1.0),
          std::clamp((position.y() - area.top()) / area.height(), 0.0, 1.0)};
}

QRectF CropEditor::to_widget(const ui::CropSelection& s) const {
  const QRectF area = image_rect();
  return QRectF(
      QPointF(area.left() + s.left * area.width(), area.top() + s.top * area.height()),
      QPointF(area.left() + s.right * area.width(), area.top() + s.bottom * area.height()));
}

unsigned CropEditor::edges_at(QPointF p) const {
  const QRectF box = to_widget(current());
  // A point outside the box widened by kHandleReach touches no edge.
  if (!box.adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach).contains(p)) return 0;
  unsigned edges = 0;
  if (std::abs(p.x() - box.left()) <= kHandleReach) edges |= kLeft;
  if (std::abs(p.x() - box.right()) <= kHandleReach) edges |= kRight;
  if (std::abs(p.y() - box.top()) <= kHandleReach) edges |= kTop;
  if (std::abs(p.y() - box.bottom()) <= kHandleReach) edges |= kBottom;
  // A tiny area near both edges: prefer the nearer one of each pair.
  if ((edges & kLeft) && (edges & kRight)) {
    // Example: edges at x 100 and 112 with the pointer at 104 are both in reach. Left is nearer (4
    // against 8), so right is dropped.
    edges &= ~(std::abs(p.x() - box.left()) <= std::abs(p.x() - box.right()) ? kRight : kLeft);
  }
  if ((edges & kTop) && (edges & kBottom)) {
    edges &= ~(std::abs(p.y() - box.top()) <= std::abs(p.y() - box.bottom()) ? kBottom : kTop);
  }
  return edges;
}

void CropEditor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect area = image_rect();
  // With no image or no room to draw it, only a dashed frame is drawn.
  if (image_.is_null() || area.isEmpty()) {
    painter.setPen(QPen(theme::kSurfaceBorder, 1, Qt::DashLine));
    painter.drawRect(rect().adjusted(kMargin, kMargin, -kMargin - 1, -kMargin - 1));
    return;
  }
  painter.drawPixmap(area.topLeft(), image_.at(area.size(), devicePixelRatioF()));

  const QRectF box = to_widget(current());
  QPainterPath outside;
  outside.addRect(area);
  QPainterPath inside;
  inside.addRect(box);
  // Everything outside the selection is dimmed by filling the page rectangle minus the selection
  // with translucent black.
  painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));

  const QColor line = hasFocus() ? theme::kAccent.lighter(130) : theme::kAccent;
  painter.setPen(QPen(line, hasFocus() ? 2.5 : 2.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  for (const QPointF& corner :
       {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
    painter.drawEllipse(corner, 5, 5);
  }
}

void CropEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || image_.is_null()) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QPointF p = event->position();
  press_position_ = p;
  // The selection and the pointer at the press are the base for every later move, so each move is
  // computed from the press and not from the previous move.
  at_press_ = current();
  anchor_ = to_fraction(p);
  drag_edges_ = edges_at(p);
  // Edge handles are checked before the inside, so a press near a corner inside the box resizes
  // the area rather than moving it.
  if (drag_edges_ != 0) {
    drag_ = Drag::Edges;
  } else if (to_widget(at_press_).contains(p)) {
    drag_ = Drag::Move;
  } else {
    drag_ = Drag::NewArea;
  }
  event->accept();
}

void CropEditor::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::None) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const QPointF f = to_fraction(event->position());
  ui::CropSelection next = at_press_;
  switch (drag_) {
    case Drag::NewArea:
      // Until the pointer has moved 4 pixels, a press counts as a click and the selection is left
      // alone. This also holds on release.
      if (QLineF(press_position_, event->position()).length() < kClickDistance) return;
      // The anchor and the current point may come in either order. Sanitizing in write widens an
      // area that is too small to the minimum span.
      next = {std::min(anchor_.x(), f.x()), std::min(anchor_.y(), f.y()),
              std::max(anchor_.x(), f.x()), std::max(anchor_.y(), f.y())};
      break;
    case Drag::Move: {
      // The offset is clamped so the area slides to the page edge and stops there. With left at
      // 0.1 and right at 0.6, a drag of 0.5 to the right is cut to 0.4.
      const double dx = std::clamp(f.x() - anchor_.x(), -at_press_.left, 1.0 - at_press_.right);
      const double dy = std::clamp(f.y() - anchor_.y(), -at_press_.top, 1.0 - at_press_.bottom);
      next = {at_press_.left + dx, at_press_.top + dy, at_press_.right + dx, at_press_.bottom + dy};
      break;
    }
    case Drag::Edges:
      // Each edge moves from the press snapshot. edges_at never keeps both edges of a pair, so a
      // corner moves one horizontal and one vertical edge.
      if (drag_edges_ & kLeft) next.left = moved_low_edge(f.x(), next.right);
      if (drag_edges_ & kRight) next.right = moved_high_edge(f.x(), next.left);
      if (drag_edges_ & kTop) next.top = moved_low_edge(f.y(), next.bottom);
      if (drag_edges_ & kBottom) next.bottom = moved_high_edge(f.y(), next.top);
      break;
    case Drag::None:
      break;
  }
  write(next);
  event->accept();
}

void CropEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ == Drag::None) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // The release position is applied once more before the drag ends.
  mouseMoveEvent(event);
  drag_ = Drag::None;
  event->accept();
}

void CropEditor::keyPressEvent(QKeyEvent* event) {
  if (image_.is_null()) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Home) {
    write({0.0, 0.0, 1.0, 1.0});
    event->accept();
    return;
  }
  double dx = 0;
  double dy = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      dx = -kKeyStep;
      break;
    case Qt::Key_Right:
      dx = kKeyStep;
      break;
    case Qt::Key_Up:
      dy = -kKeyStep;
      break;
    case Qt::Key_Down:
      dy = kKeyStep;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  ui::CropSelection s = current();
  const auto modifiers = event->modifiers();
  // Shift is checked first, so Shift+Ctrl moves the right and bottom edges.
  if (modifiers & Qt::ShiftModifier) {
    s.right = moved_high_edge(s.right + dx, s.left);
    s.bottom = moved_high_edge(s.bottom + dy, s.top);
  } else if (modifiers & Qt::ControlModifier) {
    s.left = moved_low_edge(s.left + dx, s.right);
    s.top = moved_low_edge(s.top + dy, s.bottom);
  } else {
    // A plain arrow at a page edge clamps its step to 0, and write then sees no change.
    dx = std::clamp(dx, -s.left, 1.0 - s.right);
    dy = std::clamp(dy, -s.top, 1.0 - s.bottom);
    s = {s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
  }
  write(s);
  event->accept();
}

}  // namespace qthost
