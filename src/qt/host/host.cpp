/*
 * Runs a widget tree in a Qt window, or renders it offscreen to an image or a PNG file, and
 * provides the Qt file picker and clipboard as host services. ApplicationScope reuses a running
 * application or makes a QApplication for the length of a call. grab_offscreen builds a frozen
 * window, settles its pending updates and grabs it. render_offscreen encodes that image and writes
 * it atomically.
 */
#include "qt/host/host.hpp"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "platform/atomic_file.hpp"

#include "qt/host/clipboard.hpp"
#include "qt/host/file_picker.hpp"

namespace qthost {
namespace {

constexpr platform::WindowSize kDefaultSize{1280, 800};
// Bounds settle's loop even if run_updates never returns false.
constexpr int kSettleRounds = 32;

// The running QApplication, or one made for the length of a call.
class ApplicationScope {
 public:
  explicit ApplicationScope(bool offscreen) {
    // An existing application is used as it is, even one that is not a QApplication; usable then
    // reports false.
    if (QCoreApplication::instance()) return;
    // A platform already chosen in the environment takes precedence over offscreen.
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The argument count and vector are static because QApplication keeps referring to them for
    // its whole life.
    owned_ = std::make_unique<QApplication>(argc_, argv_);
    QGuiApplication::setDesktopFileName(
        QString::fromUtf8(platform::kApplicationId.data(), platform::kApplicationId.size()));
  }
  bool usable() const { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

 private:
  static inline char name_[] = "orvane";
  static inline char* argv_[] = {name_, nullptr};
  static inline int argc_ = 1;
  std::unique_ptr<QApplication> owned_;
};

bool display_available() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QSize window_size_or_default(platform::WindowSize size) {
  // A zero or negative width or height replaces both with 1280 by 800.
  if (size.width <= 0 || size.height <= 0) size = kDefaultSize;
  return QSize(size.width, size.height);
}

// Applies what is pending and lets replaced widgets go, so the grab shows
// the settled tree.
void settle(HostWindow& window) {
  for (int round = 0; round < kSettleRounds; ++round) {
    QCoreApplication::processEvents();
    // Flushes objects released with deleteLater, which processEvents alone does not destroy
    // outside a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stops as soon as run_updates returns false, or after kSettleRounds rounds.
    if (!window.run_updates()) break;
  }
  QCoreApplication::processEvents();
}

}  // namespace

int run_window(ui::WidgetPtr root, platform::WindowSize size, const HostOptions& options) {
  // Checked before any QApplication is made, because Qt ends the process when it finds no display
  // platform.
  if (!QCoreApplication::instance() && !display_available()) {
    std::fprintf(stderr,
                 "orvane: no display found (set DISPLAY or WAYLAND_DISPLAY, or "
                 "QT_QPA_PLATFORM=offscreen)\n");
    return 1;
  }
  ApplicationScope application(false);
  if (!application.usable()) {
    std::fprintf(stderr, "orvane: a non-GUI Qt application is already running\n");
    return 1;
  }
  HostWindow window(std::move(root), options);
  window.resize(window_size_or_default(size));
  window.show();
  return QApplication::exec();
}

QImage grab_offscreen(ui::WidgetPtr root, platform::WindowSize size) {
  ApplicationScope application(true);
  if (!application.usable()) return {};
  const int flash_time = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);  // a blinking caret differs between grabs
  QImage image;
  {
    HostOptions options;
    options.frozen = true;
    HostWindow window(std::move(root), options);
    // The window is laid out and painted but never appears on screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(window_size_or_default(size));
    window.show();
    settle(window);
    image = window.grab().toImage();
  }
  // The window was destroyed at the end of the inner block, before the flash time is restored and
  // before any application made for this call goes away.
  QApplication::setCursorFlashTime(flash_time);
  return image;
}

platform::Status render_offscreen(ui::WidgetPtr root, platform::WindowSize size,
                                  const QString& png_path) {
  const QImage image = grab_offscreen(std::move(root), size);
  if (image.isNull()) return platform::err("could not render the window");
  // Written whole or not at all: a reader of the path never sees half a PNG,
  // and a failed write leaves an earlier shot in place.
  QByteArray png;
  // The PNG is encoded into memory first, so the write below gets the whole file at once.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return platform::err("could not encode the window as PNG");
  const std::string path = png_path.toStdString();
  auto written = platform::write_file_atomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(png.constData()),
                      static_cast<std::size_t>(png.size())));
  // The error message names the path and the writer's reason.
  if (!written) return platform::err("could not write " + path + ": " + written.error());
  return written;
}

platform::HostServices make_host_services() {
  // The services share nothing, so each call returns a new picker and clipboard.
  return {std::make_shared<QtFilePicker>(), std::make_shared<QtClipboard>()};
}

}  // namespace qthost
