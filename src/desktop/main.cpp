// orvane: the application window, its preview scenarios, screenshots and
// tree dumps of them, and the desktop actions.

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "app/operation.hpp"
#include "app/orvane.hpp"
#include "desktop/bus_service.hpp"
#include "desktop/desktop_notifier.hpp"
#include "desktop/launch_options.hpp"
#include "devices/system/system_service.hpp"
#include "platform/atomic_file.hpp"
#include "platform/launch.hpp"
#include "printing/printing.hpp"
#include "qt/host/credential_dialog.hpp"
#include "qt/host/host.hpp"
#include "ui/tree_json.hpp"

namespace {

// Passes the --scanner-option pairs to the system service as per-device scanning defaults.
devices::ServicePtr make_service(const desktop::LaunchOptions& options) {
  devices::SystemSettings settings;
  settings.scanning.device_defaults = options.scanner_options;
  return devices::make_system_service(std::move(settings));
}

// The service is a parameter so the live path can keep its own handle to it for the credential
// provider; otherwise one is made here. A scenario gives a preview root; without one, the live
// application is created.
std::unique_ptr<app::Orvane> build_root(const desktop::LaunchOptions& options,
                                        platform::HostServices host,
                                        devices::ServicePtr service = nullptr) {
  if (!service) service = make_service(options);
  app::Services services{std::move(service), printing::make_preview_service(), std::move(host)};
  if (options.scenario) {
    return app::Orvane::for_scenario(platform::scenario_number(*options.scenario),
                                     std::move(services));
  }
  return app::Orvane::create(std::move(services));
}

int fail(const std::string& text) {
  std::fprintf(stderr, "orvane: %s\n", text.c_str());
  return 1;
}

int dump_tree(const desktop::LaunchOptions& options) {
  // Built with empty host services and before any QApplication exists, so a tree dump needs no
  // display.
  auto root = build_root(options, {});
  const std::string json = ui::tree_to_json(root->content()) + '\n';
  const auto status = platform::write_file_atomically(
      *options.dump_tree,
      std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
  return status.ok() ? 0 : fail("could not write " + *options.dump_tree + ": " + status.error());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = desktop::parse_launch_options(args);
  // An unparsable command line exits with status 2 after printing the error and the usage text.
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "orvane: %s\n%s", parsed.error.c_str(), desktop::kUsage);
    return 2;
  }
  const auto& options = parsed.options;
  if (options.help) {
    std::fputs(desktop::kUsage, stdout);
    return 0;
  }
  // Computed once and shared by the screenshot and the live window.
  const auto size = platform::window_size(options.scenario);

  if (options.dump_tree) return dump_tree(options);

  if (options.screenshot) {
    // QApplication reads QT_QPA_PLATFORM when it is constructed, so offscreen rendering is chosen
    // before that unless the caller already set a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto root = build_root(options, {});
    auto status = qthost::render_offscreen(std::move(root), size,
                                           QString::fromStdString(*options.screenshot));
    return status.ok() ? 0 : fail(status.error());
  }

  // Checked before QApplication exists, so the process stops with status 1 and a hint when no
  // display is configured.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return fail("no display found (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)");
  }
  QApplication application(argc, argv);
  // The desktop file name is the bus name, the same value DesktopNotifier gets as its desktop
  // entry.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(desktop::kBusName));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvane"));

  // A desktop action goes to the instance that is already running, if any.
  if (options.action &&
      desktop::forward_action_to_running_instance(QString::fromStdString(*options.action))) {
    // The running instance handled the action, so this start opens no window; otherwise it goes on
    // and performs the action itself further down.
    return 0;
  }

  auto service = make_service(options);
  // `service` is passed by value and not moved, so this scope still holds it when the credential
  // provider is set.
  auto root = build_root(options, qthost::make_host_services(), service);
  app::Orvane& orvane = *root;
  qthost::HostOptions host_options;
  // Qt adds the application's name after the title unless it ends with it.
  if (options.sandbox) host_options.title = QStringLiteral("Sandbox \u2014 Orvane");
  // Scanned pages live only in this window: closing it asks first.
  host_options.close_guard.question = [&orvane] {
    // An empty QString means there are no unsaved pages to ask about.
    return orvane.has_unsaved_pages() ? QString::fromStdString(orvane.close_question()) : QString();
  };
  host_options.close_guard.answer = [&orvane](qthost::CloseChoice choice) {
    switch (choice) {
      case qthost::CloseChoice::Save:
        return orvane.answer_close(scan::CloseAnswer::Save);
      case qthost::CloseChoice::Discard:
        return orvane.answer_close(scan::CloseAnswer::Discard);
      case qthost::CloseChoice::Stay:
        break;
    }
    // Stay, and any choice the switch does not list, answers Stay.
    return orvane.answer_close(scan::CloseAnswer::Stay);
  };
  qthost::HostWindow window(std::move(root), std::move(host_options));
  window.resize(size.width, size.height);
  // Changes the print service reserves for administrators ask in a dialog.
  service->set_credential_provider(qthost::credential_dialog_provider(&window));
  // The root callback reads window.root() on every bus call, and the changed callback only
  // schedules an update instead of redrawing at once.
  desktop::BusService bus(
      [&window]() -> ui::Widget* { return &window.root(); },
      [&window] { window.schedule_update(); },
      [&window] {
        // A minimized window is restored; the window
        // manager decides whether it may take the focus.
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
      });
  // Reported but not fatal: the window still opens, though it can take no bus calls or forwarded
  // actions.
  if (!bus.publish()) {
    std::fprintf(stderr, "orvane: not published on the session bus (none, or name taken)\n");
  }
  window.show();

  // Live only: a preview scenario shows sample data and watches nothing.
  desktop::DesktopNotifier notifier(QStringLiteral("Orvane"),
                                    QString::fromLatin1(desktop::kBusName));
  // Null for a preview scenario and also when the root is not an app::Orvane, and in both cases
  // none of the watching below is set up.
  auto* live = options.scenario ? nullptr : dynamic_cast<app::Orvane*>(&window.root());
  if (live) {
    live->start_watching();
    // Each alert becomes one notification; its key lets a repeated alert replace the one still
    // shown.
    live->set_alert_sink([&notifier](const std::vector<app::DesktopAlert>& alerts) {
      for (const auto& alert : alerts) {
        notifier.notify(QString::fromStdString(alert.key), QString::fromStdString(alert.summary),
                        QString::fromStdString(alert.body), QString::fromStdString(alert.target));
      }
    });
    QObject::connect(&notifier, &desktop::DesktopNotifier::activated, &window,
                     [&window, live](const QString& target) {
                       live->open_target(target.toStdString());
                       window.showNormal();
                       window.raise();
                       window.activateWindow();
                       window.schedule_update();
                     });
    // The timed fallback runs only while the window can be seen.
    if (QWindow* handle = window.windowHandle()) {
      QObject::connect(
          handle, &QWindow::visibilityChanged, &window, [live](QWindow::Visibility visibility) {
            // Hidden and Minimized count as not visible; every other state counts as visible.
            live->set_visible(visibility != QWindow::Hidden && visibility != QWindow::Minimized);
          });
    }
  }
  if (options.action) {
    // No running instance took the action, so it is launched here as the navigation operation,
    // with the payload action_payload gives for it.
    static_cast<app::Orvane&>(window.root())
        .launch_operation(
            app::kNavigation, app::kOperationName,
            desktop::action_payload(QString::fromStdString(*options.action)).toStdString());
    window.schedule_update();
  }
  // exec returns when the application quits, and its status becomes the exit status.
  return QApplication::exec();
}
