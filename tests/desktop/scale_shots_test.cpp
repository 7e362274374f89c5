// Three views at 1x, 1.5x and 2x: the program's own screenshots, and a probe
// of the realized window at each scale (run as a child of this binary, since
// Qt reads its scale factor once per process) that reports clipped widgets
// and saves every icon and page picture as drawn. Page pictures come from
// their source image at device pixels; at 2x no icon, drawn glyph or picture
// of a full-size page may be a 1x bitmap scaled up. The PNGs stay in the
// build folder for review.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/orvane.hpp"
#include "app/scenario.hpp"
#include "devices/system/system_service.hpp"
#include "platform/launch.hpp"
#include "printing/printing.hpp"
#include "qt/controls/crop_editor.hpp"
#include "qt/controls/icons.hpp"
#include "qt/controls/image_view.hpp"
#include "qt/controls/rgba_image.hpp"
#include "qt/host/host_window.hpp"
#include "ui/widgets.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::string> kViews{"active", "print", "scan-result"};
// Not a view: an image view and a crop editor holding a page scanned at
// 150 dpi, which has more pixels than their place even on a 2x screen.
const std::string kFullPage = "full-page";

struct Scale {
  std::string tag;          // folder name under the shots folder
  std::string environment;  // how the scale is asked for
  double factor;
};

// QT_SCALE_FACTOR scales every screen; QT_SCREEN_SCALE_FACTORS gives the one
// screen a ratio of its own, as a high-DPI screen does.
const std::vector<Scale> kScales{
    {"1x", "QT_SCALE_FACTOR=1", 1.0},
    {"1.5x", "QT_SCALE_FACTOR=1.5", 1.5},
    {"2x", "QT_SCALE_FACTOR=2", 2.0},
    {"2x-screen", "QT_SCREEN_SCALE_FACTORS=2", 2.0},
};

fs::path folder(const Scale& scale) { return fs::path(SHOTS_DIR) / "scale" / scale.tag; }

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string words(std::initializer_list<std::string_view> parts) {
  std::string line;
  for (std::string_view part : parts) {
    if (!line.empty()) line += ' ';
    line += part;
  }
  return line;
}

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

// --- What the probe looks for -------------------------------------------

std::string describe(const QWidget& widget) {
  std::string text = widget.metaObject()->className();
  QString label;
  if (const auto* l = qobject_cast<const QLabel*>(&widget)) label = l->text();
  if (const auto* b = qobject_cast<const QAbstractButton*>(&widget)) label = b->text();
  if (label.isEmpty()) label = widget.accessibleName();
  if (!label.isEmpty()) text += " \"" + label.left(40).toStdString() + "\"";
  const QRect g = widget.geometry();
  return text + " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
         std::to_string(g.width()) + "x" + std::to_string(g.height());
}

bool shown(const QWidget& widget, const QWidget& top) {
  return widget.isVisibleTo(&top) && !widget.size().isEmpty();
}

// Scrolled content is larger than its viewport by design.
bool scrolled(const QWidget& widget) {
  const QWidget* parent = widget.parentWidget();
  const auto* area =
      parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
  return area && area->viewport() == parent;
}

// Widgets under `top` whose text needs more room than they were given, or
// that stick out of their parent and are cut there.
std::vector<std::string> clipped_widgets(const QWidget& top, int* checked = nullptr) {
  std::vector<std::string> found;
  for (const QWidget* widget : top.findChildren<QWidget*>()) {
    if (!shown(*widget, top) || widget->isWindow()) continue;
    if (checked) ++*checked;
    const QWidget* parent = widget->parentWidget();
    if (parent && !scrolled(*widget) && !parent->rect().contains(widget->geometry())) {
      found.push_back(describe(*widget) + " sticks out of its parent " + describe(*parent));
    }
    QSize needed;
    if (const auto* label = qobject_cast<const QLabel*>(widget);
        label && !label->text().isEmpty()) {
      needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                 : label->minimumSizeHint();
    } else if (const auto* button = qobject_cast<const QPushButton*>(widget);
               button && !button->text().isEmpty()) {
      needed = button->minimumSizeHint();
    } else {
      needed = widget->minimumSizeHint();
      if (widget->minimumSize() != QSize(0, 0)) needed = widget->minimumSize();
      if (!needed.isValid()) continue;
    }
    if (widget->width() < needed.width() || widget->height() < needed.height()) {
      found.push_back(describe(*widget) + " needs " + std::to_string(needed.width()) + "x" +
                      std::to_string(needed.height()));
    }
  }
  return found;
}

// The icon a widget draws, as the pixels it draws it with.
QImage drawn_icon(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return label->pixmap().toImage();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    if (button->icon().isNull()) return {};
    return button->icon().pixmap(button->iconSize(), button->devicePixelRatioF()).toImage();
  }
  return {};
}

// Whether `drawn` is one of the bundled glyphs rendered straight from its
// SVG at this size and ratio, rather than resampled from another size.
bool rendered_from_svg(const QImage& drawn, int size, qreal ratio) {
  const QImage pixels = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int number = 0; number < 256; ++number) {
    if (!qthost::has_icon(number)) continue;
    const QImage glyph = qthost::icon_pixmap(number, size, ratio)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (glyph.size() == pixels.size() && glyph == pixels) return true;
  }
  return false;
}

bool shows_image(const QWidget& widget) {
  return qobject_cast<const qthost::ImageView*>(&widget) ||
         qobject_cast<const qthost::CropEditor*>(&widget);
}

bool is_page_picture(const QWidget& widget) {
  return shows_image(widget) || widget.objectName() == QLatin1String("pageGlyph");
}

// A page as a 150 dpi scan holds it: a heading, lines of word-like bars with
// sharp edges, and a ruled box.
QImage full_page() {
  QImage page(1240, 1754, QImage::Format_RGBA8888);
  page.fill(QColor(252, 252, 250));
  QPainter painter(&page);
  painter.fillRect(120, 140, 760, 60, QColor(30, 40, 60));
  unsigned seed = 7;
  const auto next = [&seed](unsigned range) {
    seed = seed * 1103515245U + 12345U;
    return static_cast<int>((seed >> 16) % range);
  };
  for (int line = 0; line < 40; ++line) {
    const int y = 260 + line * 34;
    for (int x = 120;;) {
      const int width = 24 + next(90);
      if (x + width > 1120) break;
      painter.fillRect(x, y, width, 16, QColor(40, 44, 52));
      x += width + 14;
    }
  }
  painter.setPen(QPen(QColor(20, 20, 20), 3));
  painter.drawRect(100, 1640, 1040, 70);
  painter.end();
  return page;
}

QImage rgba(const platform::SharedBytes& pixels, std::uint32_t width, std::uint32_t height) {
  return qthost::wrap_rgba(pixels, width, height).copy();
}

// The image a probed view's image view or crop editor shows.
QImage picture_source(const std::string& view) {
  if (view == "print") {
    const auto preview = app::sample_print_preview();
    return rgba(preview.pixels, preview.width, preview.height);
  }
  if (view == "scan-result") {
    const auto page = app::sample_scanned_page();
    return rgba(page.pixels, page.width, page.height);
  }
  if (view == kFullPage) return full_page();
  return {};
}

// Where a page picture's image lies inside its widget; a drawn glyph fills
// its widget.
QRect picture_area(const QWidget& widget, QSize source) {
  if (const auto* editor = qobject_cast<const qthost::CropEditor*>(&widget)) {
    return editor->image_rect();
  }
  if (qobject_cast<const qthost::ImageView*>(&widget)) {
    return qthost::fit_rect(source, widget.rect());
  }
  return widget.rect();
}

json rect_json(QRect r) { return json::array({r.x(), r.y(), r.width(), r.height()}); }
QRect json_rect(const json& r) {
  return {r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
}

void settle(QWidget& window) {
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  QCoreApplication::processEvents();
}

// Reports what `window` shows at this process's scale and saves its icons
// and page pictures as drawn.
void write_report(const QWidget& window, const std::string& view, const fs::path& out) {
  int checked = 0;
  json report{{"ratio", window.devicePixelRatioF()},
              {"clipped", clipped_widgets(window, &checked)},
              {"checked", checked},
              {"icons", json::array()},
              {"pictures", json::array()}};
  const QImage source = picture_source(view);
  int icons = 0;
  int pictures = 0;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!shown(*widget, window)) continue;
    const QImage icon = drawn_icon(*widget);
    if (!icon.isNull()) {
      const std::string file = view + "-icon-" + std::to_string(icons++) + ".png";
      icon.save(qpath(out / file));
      const QSize logical = qobject_cast<const QLabel*>(widget)
                                ? widget->contentsRect().size()
                                : qobject_cast<const QAbstractButton*>(widget)->iconSize();
      report["icons"].push_back(
          {{"file", file},
           {"widget", describe(*widget)},
           {"ratio", icon.devicePixelRatio()},
           {"from_svg", rendered_from_svg(icon, logical.width(), widget->devicePixelRatioF())},
           {"logical", {logical.width(), logical.height()}}});
    }
    if (is_page_picture(*widget)) {
      const std::string file = view + "-picture-" + std::to_string(pictures++) + ".png";
      // The middle of the page: its frame, the crop editor's handles and the
      // edge where the picture meets the background would show sharp steps
      // at any scale.
      const QRect area = picture_area(*widget, source.size());
      const QRect middle =
          area.adjusted(area.width() / 5, area.height() / 5, -area.width() / 5, -area.height() / 5);
      widget->grab(middle).toImage().save(qpath(out / file));
      report["pictures"].push_back({{"file", file},
                                    {"widget", describe(*widget)},
                                    {"image", shows_image(*widget)},
                                    {"area", rect_json(area)},
                                    {"middle", rect_json(middle)}});
    }
  }
  std::ofstream(out / (view + "-probe.json")) << report.dump(2);
}

// An image view and a crop editor holding `full_page`, at the size the scan
// view gives its page.
int probe_full_page(int argc, char** argv, const fs::path& out) {
  QApplication application(argc, argv);
  const QImage page = full_page();
  const auto pixels = std::make_shared<const std::vector<std::uint8_t>>(
      page.constBits(), page.constBits() + page.sizeInBytes());
  ui::Image image;
  image.pixels = pixels;
  image.width = static_cast<std::uint32_t>(page.width());
  image.height = static_cast<std::uint32_t>(page.height());
  image.label = "Scanned page";
  ui::ImageCropEditor crop;
  crop.pixels = pixels;
  crop.width = image.width;
  crop.height = image.height;
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* view = new qthost::ImageView(image, &window);
  view->setFixedSize(262, 371);
  auto* editor = new qthost::CropEditor(
      crop, [] {}, &window);
  editor->setFixedSize(280, 388);
  row->addWidget(view);
  row->addWidget(editor);
  settle(window);
  write_report(window, kFullPage, out);
  return 0;
}

// Realizes one view in this process at whatever scale Qt was started with,
// and writes what it finds next to the program's screenshot.
int probe(int argc, char** argv, const std::string& view, const fs::path& out) {
  if (view == kFullPage) return probe_full_page(argc, argv, out);
  QApplication application(argc, argv);
  devices::SystemSettings settings;
  app::Services services{
      devices::make_system_service(std::move(settings)), printing::make_preview_service(), {}};
  qthost::HostOptions options;
  options.frozen = true;
  qthost::HostWindow window(
      app::Orvane::for_scenario(platform::scenario_number(view), std::move(services)), options);

  const auto size = platform::window_size(view);
  window.resize(size.width, size.height);
  settle(window);
  for (int round = 0; round < 32; ++round) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!window.run_updates()) break;
  }
  QCoreApplication::processEvents();
  write_report(window, view, out);
  return 0;
}

// --- Telling a scaled-up bitmap from one drawn at its size --------------

// Share of pixels where some channel differs by more than a rounding step.
double differing_share(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (x.size() != y.size()) return 1.0;
  qint64 differing = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int column = 0; column < x.width(); ++column) {
      const QRgb s = p[column];
      const QRgb t = q[column];
      const int most = std::max({std::abs(qRed(s) - qRed(t)), std::abs(qGreen(s) - qGreen(t)),
                                 std::abs(qBlue(s) - qBlue(t)), std::abs(qAlpha(s) - qAlpha(t))});
      if (most > 8) ++differing;
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(x.width()) * x.height());
}

// Sum of squared steps between neighbouring pixels, over all channels: how
// much sharp edge an image holds.
double edge_energy(const QImage& image) {
  const QImage x = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const auto channels = [](QRgb c) {
    return std::array<int, 4>{qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
  };
  double energy = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* below =
        row + 1 < x.height() ? reinterpret_cast<const QRgb*>(x.constScanLine(row + 1)) : nullptr;
    for (int column = 0; column < x.width(); ++column) {
      const auto here = channels(line[column]);
      for (int c = 0; c < 4; ++c) {
        if (column + 1 < x.width()) {
          const double step = here[c] - channels(line[column + 1])[c];
          energy += step * step;
        }
        if (below) {
          const double step = here[c] - channels(below[column])[c];
          energy += step * step;
        }
      }
    }
  }
  return energy;
}

// Whether `twice` is `once` scaled up rather than drawn at its own size. An
// edge drawn at twice the size still steps from one side to the other within
// a pixel or two, over twice the length, so the edge energy about doubles
// (1.8 to 2.5 for the views' icons and pages); interpolation spreads each
// step over two pixels and keeps it below the 1x level (0.65 to 0.85).
// Pixel repetition keeps the steps but is the 1x image doubled exactly.
bool looks_upscaled(const QImage& once, const QImage& twice) {
  const QImage nearest =
      once.scaled(once.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return differing_share(twice, nearest) < 0.01 || edge_energy(twice) < 1.3 * edge_energy(once);
}

json read_json(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

class ScaleShots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const Scale& scale : kScales) {
      fs::create_directories(folder(scale));
      const std::string env =
          "env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS "
          "QT_QPA_PLATFORM=offscreen " +
          scale.environment;
      for (const std::string& view : kViews) {
        const fs::path shot = folder(scale) / (view + ".png");
        ASSERT_EQ(run(words({env, ORVANE_BINARY, "--scenario", view, "--screenshot", shot.string(),
                             "2>/dev/null"})),
                  0)
            << view << " at " << scale.tag;
        ASSERT_EQ(run(words({env, self, "--probe", view, folder(scale).string(), "2>/dev/null"})),
                  0)
            << view << " at " << scale.tag;
      }
      ASSERT_EQ(
          run(words({env, self, "--probe", kFullPage, folder(scale).string(), "2>/dev/null"})), 0)
          << kFullPage << " at " << scale.tag;
    }
  }
  static json report(const Scale& scale, const std::string& view) {
    return read_json(folder(scale) / (view + "-probe.json"));
  }
  static QImage image(const Scale& scale, const std::string& file) {
    return QImage(qpath(folder(scale) / file));
  }
};

TEST_F(ScaleShots, ShotsHaveTheWindowSizeInDevicePixels) {
  for (const Scale& scale : kScales) {
    for (const std::string& view : kViews) {
      SCOPED_TRACE(view + " at " + scale.tag);
      const QImage shot = image(scale, view + ".png");
      ASSERT_FALSE(shot.isNull());
      const auto size = platform::window_size(view);
      EXPECT_EQ(shot.width(), std::lround(size.width * scale.factor));
      EXPECT_EQ(shot.height(), std::lround(size.height * scale.factor));
      EXPECT_DOUBLE_EQ(report(scale, view)["ratio"].get<double>(), scale.factor);
    }
  }
}

TEST_F(ScaleShots, NoTextOrControlIsClippedAtAnyScale) {
  for (const Scale& scale : kScales) {
    for (const std::string& view : kViews) {
      SCOPED_TRACE(view + " at " + scale.tag);
      const json probe = report(scale, view);
      EXPECT_GT(probe["checked"].get<int>(), 20);
      EXPECT_TRUE(probe["clipped"].empty()) << probe["clipped"].dump(1);
    }
  }
}

TEST_F(ScaleShots, IconsAndPagePicturesHaveOnePixelPerDevicePixel) {
  for (const Scale& scale : kScales) {
    for (const std::string& view : kViews) {
      SCOPED_TRACE(view + " at " + scale.tag);
      const json probe = report(scale, view);
      EXPECT_FALSE(probe["icons"].empty());
      EXPECT_FALSE(probe["pictures"].empty());
      for (const json& icon : probe["icons"]) {
        SCOPED_TRACE(icon["widget"].get<std::string>());
        const QImage pixels = image(scale, icon["file"]);
        EXPECT_DOUBLE_EQ(icon["ratio"].get<double>(), scale.factor);
        EXPECT_TRUE(icon["from_svg"].get<bool>());
        EXPECT_EQ(pixels.width(), std::lround(icon["logical"][0].get<int>() * scale.factor));
        EXPECT_EQ(pixels.height(), std::lround(icon["logical"][1].get<int>() * scale.factor));
      }
    }
  }
}

// Whether a picture is a preview scenario's sample page: 320 pixels wide
// where the view gives it about 262, it has fewer pixels than its place on a
// 2x screen and can only be enlarged there, so whether it looks sharp says
// nothing. That it comes from its source at device pixels is checked below.
bool is_small_sample(const std::string& view, const json& picture) {
  return view != kFullPage && picture["image"].get<bool>();
}

// Each icon, drawn glyph and picture of a full-size page at 2x against the
// same one at 1x.
TEST_F(ScaleShots, AtTwiceTheScaleNothingIsAScaledUpBitmap) {
  const Scale& one = kScales[0];
  std::vector<std::string> probed = kViews;
  probed.push_back(kFullPage);
  for (const Scale& two : {kScales[2], kScales[3]}) {
    int full_pages = 0;
    for (const std::string& view : probed) {
      const json base = report(one, view);
      const json doubled = report(two, view);
      for (const char* kind : {"icons", "pictures"}) {
        ASSERT_EQ(base[kind].size(), doubled[kind].size()) << view << " " << kind;
        for (std::size_t i = 0; i < base[kind].size(); ++i) {
          const json& entry = doubled[kind][i];
          if (std::string_view(kind) == "pictures" && is_small_sample(view, entry)) continue;
          if (view == kFullPage) ++full_pages;
          SCOPED_TRACE(two.tag + " " + entry["widget"].get<std::string>());
          const QImage once = image(one, base[kind][i]["file"]);
          const QImage twice = image(two, entry["file"]);
          ASSERT_EQ(twice.size(), once.size() * 2);
          EXPECT_FALSE(looks_upscaled(once, twice)) << edge_energy(twice) / edge_energy(once);
        }
      }
    }
    // The image view and the crop editor.
    EXPECT_EQ(full_pages, 2) << two.tag;
  }
}

// The check above is only worth something if it catches the fault: the 1x
// icons and pictures of the views, scaled up as a painter does when a 1x
// pixmap meets a 2x screen (smoothly or not), and as QImage scales them.
QImage painted_at_twice(const QImage& once, bool smooth) {
  QImage twice(once.size() * 2, QImage::Format_ARGB32_Premultiplied);
  twice.setDevicePixelRatio(2.0);
  twice.fill(Qt::transparent);
  QPainter painter(&twice);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  QImage source = once;
  source.setDevicePixelRatio(1.0);
  painter.drawImage(QPointF(0, 0), source);
  painter.end();
  twice.setDevicePixelRatio(1.0);
  return twice;
}

TEST_F(ScaleShots, TheUpscaleCheckCatchesDoubledBitmaps) {
  const Scale& one = kScales[0];
  int checked = 0;
  std::vector<std::string> probed = kViews;
  probed.push_back(kFullPage);
  for (const std::string& view : probed) {
    const json base = report(one, view);
    for (const char* kind : {"icons", "pictures"}) {
      for (const json& entry : base[kind]) {
        SCOPED_TRACE(entry["widget"].get<std::string>());
        const QImage once = image(one, entry["file"]);
        const QImage doubled[] = {
            painted_at_twice(once, false),
            painted_at_twice(once, true),
            once.scaled(once.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation),
            once.scaled(once.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        };
        for (const QImage& twice : doubled) {
          EXPECT_TRUE(looks_upscaled(once, twice)) << edge_energy(twice) / edge_energy(once);
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 7);
}

// The middle of `source` as it appears drawn into `area` at `factor`:
// scaled smoothly to the device pixels, from the source itself or, as a
// faulty view would, from a copy made for 1x.
QImage drawn_from(const QImage& source, QRect area, QRect middle, double factor, bool via_1x) {
  QImage image = source;
  if (via_1x) image = image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const auto device = [factor](int length) {
    return static_cast<int>(std::lround(length * factor));
  };
  image = image.scaled(device(area.width()), device(area.height()), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
  const QRect inside = middle.translated(-area.topLeft());
  return image.copy(device(inside.x()), device(inside.y()), device(inside.width()),
                    device(inside.height()));
}

// Mean difference per channel, in levels of 255.
double mean_difference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (x.size() != y.size()) return 255;
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int column = 0; column < x.width(); ++column) {
      sum += std::abs(qRed(p[column]) - qRed(q[column])) +
             std::abs(qGreen(p[column]) - qGreen(q[column])) +
             std::abs(qBlue(p[column]) - qBlue(q[column])) +
             std::abs(qAlpha(p[column]) - qAlpha(q[column]));
    }
  }
  return sum / (4.0 * x.width() * x.height());
}

// Every image view and crop editor, the small sample pages included, shows
// its source scaled once to the device pixels of its place; drawn through a
// 1x copy, the enlarged steps land far from that. At 1x that copy is the
// picture itself, so only the larger scales tell the two apart.
TEST_F(ScaleShots, PagePicturesAreDrawnFromTheirSourceAtDevicePixels) {
  std::vector<std::string> probed = kViews;
  probed.push_back(kFullPage);
  for (const Scale& scale : {kScales[1], kScales[2], kScales[3]}) {
    int checked = 0;
    for (const std::string& view : probed) {
      const QImage source = picture_source(view);
      const json probe = report(scale, view);
      for (const json& picture : probe["pictures"]) {
        if (!picture["image"].get<bool>()) continue;
        SCOPED_TRACE(scale.tag + " " + picture["widget"].get<std::string>());
        const QRect area = json_rect(picture["area"]);
        const QRect middle = json_rect(picture["middle"]);
        const QImage drawn = image(scale, picture["file"]);
        const QImage direct = drawn_from(source, area, middle, scale.factor, false);
        const QImage via_1x = drawn_from(source, area, middle, scale.factor, true);
        ASSERT_EQ(drawn.size(), direct.size());
        // The picture holds detail a 1x copy loses, or this tells nothing.
        EXPECT_GT(mean_difference(direct, via_1x), 1.5);
        const double from_source = mean_difference(drawn, direct);
        const double from_1x = mean_difference(drawn, via_1x);
        // 1.5x: a full page first takes a cheap halving pass, some way off
        // a single smooth scale (3.6 levels against 12 for a 1x copy).
        EXPECT_LT(3 * from_source, from_1x)
            << from_source << " from the source, " << from_1x << " from a 1x copy";
        // 2x: every picture here is one smooth scale of its source.
        if (scale.factor == 2.0) {
          EXPECT_LT(from_source, 0.5);
        }
        ++checked;
      }
    }
    // The print preview, the scanned page's crop editor, and the full page
    // in an image view and a crop editor.
    EXPECT_EQ(checked, 4) << scale.tag;
  }
}

// The clip check, on a row built to be too narrow for its texts.
TEST(ClipCheck, FindsTextCutByItsBoxOrItsParent) {
  static int argc = 1;
  static char name[] = "scale_shots_test";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  QWidget top;
  top.resize(400, 200);
  auto* fits = new QLabel(QStringLiteral("Fits"), &top);
  fits->setGeometry(0, 0, 200, 40);
  auto* narrow = new QLabel(QStringLiteral("Supply levels unavailable"), &top);
  narrow->setGeometry(0, 50, 30, 40);
  auto* wrapped = new QLabel(QStringLiteral("Available to your apps on this computer"), &top);
  wrapped->setWordWrap(true);
  wrapped->setGeometry(0, 100, 60, 12);
  auto* button = new QPushButton(QStringLiteral("Print a document"), &top);
  button->setGeometry(100, 100, 40, 40);
  auto* outside = new QLabel(QStringLiteral("Out"), &top);
  outside->setGeometry(380, 180, 60, 40);
  top.show();
  const auto found = clipped_widgets(top);
  const auto reported = [&found](const std::string& text) {
    return std::count_if(found.begin(), found.end(), [&text](const std::string& line) {
      return line.rfind("QLabel \"" + text, 0) == 0 || line.rfind("QPushButton \"" + text, 0) == 0;
    });
  };
  EXPECT_EQ(reported("Fits"), 0);
  EXPECT_EQ(reported("Supply levels"), 1);
  EXPECT_EQ(reported("Available to"), 1);
  EXPECT_EQ(reported("Print a document"), 1);
  EXPECT_EQ(reported("Out"), 1);
  EXPECT_EQ(found.size(), 4u);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string_view(argv[1]) == "--probe") {
      return probe(argc, argv, argv[2], argv[3]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "scale_shots_test: %s\n", error.what());
    return 1;
  }
}
