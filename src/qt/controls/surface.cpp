/*
 * Paints a rounded panel in one of four looks and gives it a matching accessible role. colours_for
 * maps the look to a fill, a border and an optional left stripe, and paintEvent draws them in that
 * order. The first showEvent of any look other than the card announces the panel.
 */
#include "qt/controls/surface.hpp"

#include <QPainter>
#include <QPainterPath>

#include "qt/controls/accessibility.hpp"
#include "qt/controls/theme.hpp"

namespace qthost {
namespace {

struct Colours {
  QColor fill;
  QColor border;
  QColor stripe;  // invalid for none
};

Colours colours_for(Surface::Look look) {
  switch (look) {
    case Surface::Look::Card:
      return {theme::kSurface, theme::kSurfaceBorder, QColor()};
    case Surface::Look::Success:
      return {QColor(0x1b, 0x33, 0x25), QColor(0x2a, 0x5c, 0x3c), QColor(0x3f, 0xb9, 0x50)};
    case Surface::Look::Warning:
      return {QColor(0x38, 0x2e, 0x14), QColor(0x6b, 0x55, 0x1c), QColor(0xe3, 0xa0, 0x08)};
    case Surface::Look::Error:
      return {QColor(0x3b, 0x1c, 0x1e), QColor(0x6e, 0x2c, 0x2e), QColor(0xf0, 0x55, 0x4f)};
  }
  // Reached only for a value outside the four enumerators, and falls back to the card colours.
  return {theme::kSurface, theme::kSurfaceBorder, QColor()};
}

constexpr qreal kRadius = 12.0;
constexpr int kStripeWidth = 4;

}  // namespace

Surface::Surface(Look look, QWidget* parent) : QWidget(parent), look_(look) {
  // The rounded corners leave the rect's corner pixels unpainted, so the widget must not claim to
  // paint every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  switch (look_) {
    case Look::Card:
      set_accessible_role(*this, QAccessible::Grouping);
      break;
    case Look::Success:
      set_accessible_role(*this, QAccessible::Notification);
      break;
    case Look::Warning:
    case Look::Error:
      set_accessible_role(*this, QAccessible::AlertMessage);
      break;
  }
}

void Surface::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Cards are never announced. The other looks are announced only on their first show, because
  // announced_ stays set for the life of this widget.
  if (look_ == Look::Card || announced_) return;
  announced_ = true;
  announce(*this);
}

Surface::Look Surface::look_for(ui::Tone tone) {
  switch (tone) {
    case ui::Tone::Success:
      return Look::Success;
    case ui::Tone::Warning:
      return Look::Warning;
    case ui::Tone::Error:
      return Look::Error;
  }
  // A tone outside the three falls back to the error look.
  return Look::Error;
}

void Surface::paintEvent(QPaintEvent*) {
  const Colours colours = colours_for(look_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Insetting by half a pixel puts the one-pixel border on pixel centres, so the border stays
  // sharp inside the widget instead of being half clipped at its edges.
  const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(outline, kRadius, kRadius);
  painter.fillPath(path, colours.fill);
  if (colours.stripe.isValid()) {
    painter.save();
    // Clipping to the rounded path makes the 4-pixel stripe follow the left corners instead of
    // showing square ends.
    painter.setClipPath(path);
    painter.fillRect(QRectF(outline.left(), outline.top(), kStripeWidth, outline.height()),
                     colours.stripe);
    painter.restore();
  }
  // The border is drawn last so it covers the stripe's edge.
  painter.setPen(QPen(colours.border, 1.0));
  painter.drawPath(path);
}

}  // namespace qthost
