#include "qt/controls/icons.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>

// Resources of a static library are registered by hand, outside any namespace.
static void register_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace qthost {
namespace {

struct Glyph {
  int number;
  const char* file;
};

constexpr Glyph kGlyphs[] = {
    {5, "printer"}, {18, "add"},  {19, "find"},    {23, "document-unavailable"}, {28, "scanner"},
    {38, "back"},   {39, "open"}, {60, "history"}, {70, "diagnostics"},          {76, "refresh"},
};

QHash<QString, QPixmap>& pixmap_cache() {
  static QHash<QString, QPixmap> cache;
  return cache;
}

QHash<int, QIcon>& icon_cache() {
  static QHash<int, QIcon> cache;
  return cache;
}

// Pixmaps must not outlive the GUI application that made them.
void drop_caches() {
  pixmap_cache().clear();
  icon_cache().clear();
}

void prepare() {
  static const bool registered = [] {
    register_icon_resources();
    return true;
  }();
  (void)registered;
  static const QCoreApplication* watched = nullptr;
  if (QCoreApplication::instance() && watched != QCoreApplication::instance()) {
    watched = QCoreApplication::instance();
    qAddPostRoutine(drop_caches);
  }
}

// Renders the glyph's SVG at exactly the pixels asked for, so an icon is
// as sharp at 1.5x or on a 2x screen as at 1x: a set of fixed-size pixmaps
// would be resampled for every ratio it does not hold.
class GlyphEngine final : public QIconEngine {
 public:
  explicit GlyphEngine(int number) : number_(number) {}

  QIconEngine* clone() const override { return new GlyphEngine(number_); }
  QString key() const override { return QStringLiteral("orvane-glyph"); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` is in device pixels here; the icon sets the ratio afterwards.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override {
    const int side = std::min(size.width(), size.height());
    if (side <= 0) return {};
    QPixmap pixmap = icon_pixmap(number_, side, 1.0);
    if (mode == QIcon::Disabled || mode == QIcon::Selected) {
      // The look the style gives a disabled or selected icon of any kind.
      if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QApplication::palette();
        const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        if (!styled.isNull()) pixmap = styled;
      }
    }
    return pixmap;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap = scaledPixmap(rect.size() * ratio, mode, state, ratio);
    pixmap.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, pixmap);
  }

 private:
  int number_;
};

}  // namespace

bool has_icon(int number) {
  return std::any_of(std::begin(kGlyphs), std::end(kGlyphs),
                     [number](const Glyph& g) { return g.number == number; });
}

QString icon_path(int number) {
  prepare();
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.number == number) {
      return QStringLiteral(":/orvane/icons/%1.svg").arg(QLatin1String(glyph.file));
    }
  }
  return QStringLiteral(":/orvane/icons/unknown.svg");
}

QPixmap icon_pixmap(int number, int size, qreal device_pixel_ratio) {
  prepare();
  size = std::clamp(size, 1, 512);
  device_pixel_ratio = std::clamp(device_pixel_ratio, 1.0, 4.0);
  const QString key = QStringLiteral("%1/%2/%3").arg(number).arg(size).arg(device_pixel_ratio);
  auto& cache = pixmap_cache();
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;

  const int pixels = qRound(size * device_pixel_ratio);
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  {
    QSvgRenderer renderer(icon_path(number));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  }
  pixmap.setDevicePixelRatio(device_pixel_ratio);
  cache.insert(key, pixmap);
  return pixmap;
}

QIcon icon(int number) {
  auto& cache = icon_cache();
  auto found = cache.constFind(number);
  if (found != cache.constEnd()) return *found;
  prepare();
  QIcon result(new GlyphEngine(number));
  cache.insert(number, result);
  return result;
}

IconLabel::IconLabel(int number, int size, QWidget* parent)
    : QLabel(parent), number_(number), size_(std::clamp(size, 1, 512)) {
  setPixmap(icon_pixmap(number_, size_, devicePixelRatioF()));
  setFixedSize(size_, size_);
}

void IconLabel::paintEvent(QPaintEvent* event) {
  // icon_pixmap keeps ratios within 1 to 4; compared the same way, a ratio
  // outside that range does not draw again on every paint.
  const qreal ratio = std::clamp(devicePixelRatioF(), 1.0, 4.0);
  if (!qFuzzyCompare(pixmap().devicePixelRatio(), ratio)) {
    setPixmap(icon_pixmap(number_, size_, ratio));
  }
  QLabel::paintEvent(event);
}

}  // namespace qthost
