#pragma once
// The bundled icon set behind the toolkit's icon numbers. Icons are SVG files
// compiled into the library, because icon themes are not available on every
// desktop (and never headlessly).

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace qthost {

// The resource path of the glyph for an icon number; unknown numbers get a
// neutral glyph rather than nothing.
QString icon_path(int number);
// True when the number has a glyph of its own.
bool has_icon(int number);

QPixmap icon_pixmap(int number, int size, qreal device_pixel_ratio);
QIcon icon(int number);

// An icon on its own, `size` logical pixels square. It is drawn again for
// the ratio it paints at, so a window moved to a screen of another scale
// keeps it one pixel per device pixel instead of stretching the old one.
class IconLabel final : public QLabel {
 public:
  IconLabel(int number, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int number_;
  int size_;
};

}  // namespace qthost
