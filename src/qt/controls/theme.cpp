/*
 * Sets up the application's look once and supplies the theme's fonts and per-widget colour
 * changes. apply installs Fusion and a dark palette for the whole application, and an application
 * property turns later calls into no-ops. text_font keeps one QFont per pixel size and weight. The
 * use_ helpers change a few roles of one widget's palette.
 */
#include "qt/controls/theme.hpp"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

namespace qthost::theme {

void apply(QApplication& application) {
  // The property marks an application that is already themed, so a second call returns at once.
  if (application.property("orvaneTheme").toBool()) return;
  application.setProperty("orvaneTheme", true);
  // When Fusion cannot be created, the current style stays and only the palette changes.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    QApplication::setStyle(fusion);
  }
  QPalette palette;
  palette.setColor(QPalette::Window, kWindow);
  palette.setColor(QPalette::WindowText, kText);
  palette.setColor(QPalette::Base, kSurface);
  palette.setColor(QPalette::AlternateBase, QColor(0x2c, 0x2e, 0x33));
  palette.setColor(QPalette::Text, kText);
  palette.setColor(QPalette::PlaceholderText, kSecondaryText);
  palette.setColor(QPalette::Button, kNeutralButton);
  palette.setColor(QPalette::ButtonText, kText);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, kAccent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, kSurface);
  palette.setColor(QPalette::ToolTipText, kText);
  palette.setColor(QPalette::Link, kAccent.lighter(130));
  palette.setColor(QPalette::Light, QColor(0x4a, 0x4d, 0x55));
  palette.setColor(QPalette::Midlight, QColor(0x3a, 0x3c, 0x42));
  palette.setColor(QPalette::Mid, QColor(0x2a, 0x2c, 0x31));
  palette.setColor(QPalette::Dark, QColor(0x15, 0x16, 0x18));
  palette.setColor(QPalette::Shadow, Qt::black);
  const QColor disabled(0x6b, 0x6f, 0x76);
  // Only these text roles get their own disabled colour; every other role keeps the disabled
  // colour of a default palette.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  QApplication::setPalette(palette);
}

QFont text_font(int pixel_size, bool heavy) {
  static QHash<int, QFont> cache;
  // Each size and weight pair gets its own key: 14 pixels heavy gives 29, and 14 pixels normal
  // gives 28.
  const int key = pixel_size * 2 + (heavy ? 1 : 0);
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  // Entries are built from the application font on first request, so a later change to that font
  // does not reach sizes already cached.
  QFont font = QApplication::font();
  // Sizes of zero or below become 1, because a pixel size must be positive.
  font.setPixelSize(std::max(1, pixel_size));
  font.setWeight(heavy ? QFont::DemiBold : QFont::Normal);
  cache.insert(key, font);
  return font;
}

void use_secondary_text(QWidget& widget) {
  // Starting from the widget's current palette keeps the roles not set here.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, kSecondaryText);
  palette.setColor(QPalette::Text, kSecondaryText);
  widget.setPalette(palette);
}

void use_accent_button(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Button, kAccentButton);
  palette.setColor(QPalette::ButtonText, Qt::white);
  widget.setPalette(palette);
}

void use_neutral_button(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Button, kNeutralButton);
  palette.setColor(QPalette::ButtonText, kText);
  widget.setPalette(palette);
}

}  // namespace qthost::theme
