// The orvane program itself on the real service: a live window under
// offscreen Qt, driven and read over a private session bus the way the
// desktop's own surfaces do, with `Tree()` telling what the window shows.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "desktop/bus_service.hpp"
#include "sample_documents.hpp"
#include "service_test.hpp"

extern char** environ;

namespace orvane_test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

pid_t start_process(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int stop_process(pid_t pid, int signal_number = SIGTERM) {
  if (pid <= 0) return -1;
  if (signal_number != 0) kill(pid, signal_number);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool eventually_true(const std::function<bool()>& done,
                     std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// Every text a tree shows: texts, button labels, banner titles and details.
void collect_texts(const json& node, std::vector<std::string>& out) {
  if (node.is_object()) {
    for (const char* key : {"text", "label", "title", "detail"}) {
      if (auto it = node.find(key); it != node.end() && it->is_string()) {
        out.push_back(it->get<std::string>());
      }
    }
    for (const auto& [key, value] : node.items()) collect_texts(value, out);
  } else if (node.is_array()) {
    for (const auto& value : node) collect_texts(value, out);
  }
}

// The window's program, its own session bus, and the calls a desktop makes.
class Window : public ServiceTest {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
    if (geteuid() != 0) return;  // every test skips itself
    // The bus lives in this test's private network and mounts: a path
    // socket of its own, so the window started below finds it too.
    bus_dir_ =
        std::filesystem::temp_directory_path() / ("orvane-window-bus-" + std::to_string(getpid()));
    std::filesystem::create_directories(bus_dir_);
    const std::string address = "unix:path=" + (bus_dir_ / "session.sock").string();
    bus_pid_ = start_process(
        {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
    ASSERT_GT(bus_pid_, 0);
    ASSERT_TRUE(eventually_true([] { return std::filesystem::exists(bus_dir_ / "session.sock"); },
                                std::chrono::seconds(10)));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!QCoreApplication::instance()) application_ = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    if (bus_pid_ <= 0) return;
    stop_process(bus_pid_);
    std::error_code ignored;
    std::filesystem::remove_all(bus_dir_, ignored);
  }

  void TearDown() override {
    if (IsSkipped()) return;
    for (pid_t pid : windows_) stop_process(pid);
    windows_.clear();
    // The name must be gone before the next test starts its window.
    eventually_true([] { return !name_taken(); }, std::chrono::seconds(10));
    ServiceTest::TearDown();
  }

  static bool name_taken() {
    auto bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(desktop::kBusName);
  }

  pid_t open_window(std::vector<std::string> args = {}) {
    args.insert(args.begin(), ORVANE_BINARY);
    const pid_t pid = start_process(args);
    if (pid > 0) windows_.push_back(pid);
    return pid;
  }

  static QDBusMessage call(const char* method, const QList<QVariant>& args = {}) {
    auto message = QDBusMessage::createMethodCall(desktop::kBusName, desktop::kObjectPath,
                                                  desktop::kInterface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
  }

  static QString operate(int kind, const std::string& payload_text) {
    auto reply = call("Operate", {QVariant::fromValue(uchar(kind)), QString("orvane.operation"),
                                  QString::fromStdString(json(payload_text).dump())});
    return reply.arguments().value(0).toString();
  }

  static json tree() {
    auto reply = call("Tree");
    if (reply.type() != QDBusMessage::ReplyMessage) return nullptr;
    return json::parse(reply.arguments().value(0).toString().toStdString(), nullptr, false);
  }

  static json resources() {
    auto reply = call("Resources");
    if (reply.type() != QDBusMessage::ReplyMessage) return json::array();
    return json::parse(reply.arguments().value(0).toString().toStdString(), nullptr, false);
  }

  static bool shows(const std::string& text) {
    std::vector<std::string> texts;
    collect_texts(tree(), texts);
    for (const auto& shown : texts) {
      if (shown == text) return true;
    }
    return false;
  }

  static bool shows_part(const std::string& part) {
    std::vector<std::string> texts;
    collect_texts(tree(), texts);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& shown) {
      return shown.find(part) != std::string::npos;
    });
  }

  // Of the card with this title: its state and the buttons it offers.
  static std::vector<std::string> card_texts(const std::string& title) {
    std::vector<std::string> found;
    const std::function<bool(const json&)> visit = [&](const json& node) {
      if (node.is_object() && node.value("title", json()) == title) {
        std::vector<std::string> texts;
        collect_texts(node, texts);
        for (const auto& text : texts) {
          if (text == "Waiting" || text == "Canceled" || text == "In progress" ||
              text == "Cancel" || text == "Try again") {
            found.push_back(text);
          }
        }
        return true;
      }
      if (node.is_object() || node.is_array()) {
        for (const auto& [key, value] : node.items()) {
          if (visit(value)) return true;
        }
      }
      return false;
    };
    visit(tree());
    return found;
  }

  // Views told apart by what only they show.
  static bool shows_dashboard() { return shows("Print a document") && shows("Refresh"); }
  static bool shows_scan_settings() { return shows("Scan page"); }

  bool window_with_dashboard() {
    if (open_window() <= 0) return false;
    return eventually_true([] { return name_taken(); }) && eventually_true(shows_dashboard);
  }

  static std::string toggle_label(const std::string& queue) {
    const json tree = resources();
    if (!tree.is_array() || tree.empty()) return "";
    for (const auto& child : tree[0]["children"]) {
      if (child["title"] != devices::display_name(queue)) continue;
      for (const auto& action : child["actions"]) {
        if (action["id"] == "toggle-enabled") return action["label"].get<std::string>();
      }
    }
    return "";
  }

  std::vector<pid_t> windows_;
  static inline std::filesystem::path bus_dir_;
  static inline pid_t bus_pid_ = -1;
  static inline QCoreApplication* application_ = nullptr;
};

TEST_F(Window, TreeIsTheCurrentViewAsADumpWritesIt) {
  ASSERT_TRUE(window_with_dashboard());
  const json shown = tree();
  ASSERT_TRUE(shown.is_object());
  EXPECT_TRUE(shown.contains("kind") && shown.contains("children")) << shown.dump().substr(0, 200);
  EXPECT_TRUE(shows("Studio printer"));
  ASSERT_EQ(operate(2, "queue"), "handled");
  EXPECT_TRUE(eventually_true([] { return shows("Print queue"); }));
}

// A page under review, then the user goes elsewhere: an operation that ends
// later refreshes and shows the dashboard, not the old scan view.
TEST_F(Window, AnOperationAfterLeavingAScannedPageEndsOnTheDashboard) {
  ASSERT_TRUE(window_with_dashboard());
  ASSERT_EQ(operate(2, "scan"), "handled");
  ASSERT_TRUE(eventually_true(shows_scan_settings));
  ASSERT_TRUE(call("InvokeControl", {QString("orvane.scan.start")}).arguments().value(0).toBool());
  ASSERT_TRUE(eventually_true([] { return shows("Scan another page"); }, std::chrono::seconds(120)))
      << "the test scanner's page never arrived";

  ASSERT_EQ(operate(2, "history"), "handled");
  ASSERT_TRUE(eventually_true([] { return shows("Print history"); }));
  ASSERT_EQ(operate(1, std::string("pause") + '\0' + "Office_laser"), "handled");
  ASSERT_TRUE(eventually_true([] { return shows("Printer paused"); }));
  EXPECT_TRUE(eventually_true(shows_dashboard));
  EXPECT_FALSE(shows("Scan another page"));
  operate(1, std::string("resume") + '\0' + "Office_laser");
  eventually_true([] { return shows("Printer resumed"); });
}

TEST_F(Window, ADesktopActionOnAColdStartOpensItsViewAfterTheFirstSnapshot) {
  ASSERT_GT(open_window({"--action", "scan-document"}), 0);
  ASSERT_TRUE(eventually_true([] { return name_taken(); }));
  ASSERT_TRUE(eventually_true(shows_scan_settings));
  // The scan view stays: no later snapshot puts the dashboard over it.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(shows_scan_settings());
  EXPECT_TRUE(shows("Scan a document"));
}

TEST_F(Window, ADesktopActionSentToARunningWindowIsPerformedThere) {
  ASSERT_TRUE(window_with_dashboard());
  const pid_t second = start_process({ORVANE_BINARY, "--action", "scan-document"});
  ASSERT_GT(second, 0);
  EXPECT_EQ(stop_process(second, 0), 0) << "the action is handed over and the second start ends";
  EXPECT_TRUE(eventually_true(shows_scan_settings));
  auto reply = call("ActivateAction", {QString("no-such-action")});
  EXPECT_FALSE(reply.arguments().value(0).toBool());
}

// A paused queue keeps accepting documents; its resource must still offer
// to resume it, as the printer's own view does.
TEST_F(Window, APausedPrinterOffersResumeInItsResource) {
  ASSERT_TRUE(window_with_dashboard());
  EXPECT_EQ(toggle_label("Office_laser"), "Pause printer");
  ASSERT_EQ(operate(1, std::string("pause") + '\0' + "Office_laser"), "handled");
  ASSERT_TRUE(eventually_true([] { return shows("Printer paused"); }));
  ASSERT_TRUE(queue_named("Office_laser").accepting_jobs) << "pausing keeps the queue accepting";
  EXPECT_TRUE(eventually_true([] { return toggle_label("Office_laser") == "Resume printer"; }));
  ASSERT_EQ(operate(2, std::string("device") + '\0' + "Office_laser"), "handled");
  EXPECT_TRUE(eventually_true([] { return shows("Resume printer"); }));
  ASSERT_EQ(operate(1, std::string("resume") + '\0' + "Office_laser"), "handled");
  EXPECT_TRUE(eventually_true([] { return toggle_label("Office_laser") == "Pause printer"; }));
}

// "request id is Office_laser-3 (1 file(s))" -> "Office_laser-3".
// Sends a one-page PDF with `lp` as another program would; what lp printed.
// A PDF goes to the fixture's printers as it is, where a text file would
// also depend on the scheduler's text filter.
std::string lp(const std::string& arguments) {
  const std::string pdf = fixture().dir() + "/sent-elsewhere.pdf";
  if (!std::filesystem::exists(pdf)) write_sample_pdf(pdf, 1);
  return run_command("lp " + arguments + " " + pdf);
}

std::string submitted_job(const std::string& lp_output) {
  const std::string marker = "request id is ";
  const auto start = lp_output.find(marker);
  if (start == std::string::npos) return {};
  const auto end = lp_output.find(' ', start + marker.size());
  return lp_output.substr(start + marker.size(), end - start - marker.size());
}

// The desktop's notification server, played by the recording one from
// tests/desktop on the window's session bus.
class NotificationRecorder {
 public:
  NotificationRecorder() : pid_(start_process({NOTIFICATION_SERVER})) {}
  ~NotificationRecorder() { stop_process(pid_); }
  NotificationRecorder(const NotificationRecorder&) = delete;
  NotificationRecorder& operator=(const NotificationRecorder&) = delete;

  bool ready() const {
    return pid_ > 0 && eventually_true([] {
             auto bus = QDBusConnection::sessionBus();
             return bus.interface()->isServiceRegistered("org.freedesktop.Notifications").value();
           });
  }
  // How many Notify calls carried this body.
  int count_with_body(const QString& body) const {
    auto call =
        QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/orvane/test/Recorder",
                                       "org.orvane.test.NotificationRecorder", "Calls");
    const auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    const auto calls =
        QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).array();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const QJsonValue& c) {
      return c.toObject().value("body").toString() == body;
    }));
  }

 private:
  pid_t pid_;
};

// Staying current without "Refresh": what other programs and the printers do
// reaches the window by itself.
TEST_F(Window, DocumentsSentAndCancelledElsewhereShowByThemselves) {
  ASSERT_TRUE(window_with_dashboard());
  ASSERT_EQ(operate(2, "queue"), "handled");
  ASSERT_TRUE(eventually_true([] { return shows("Print queue"); }));
  // Held, so it stays in the queue until cancelled.
  const std::string id =
      submitted_job(lp("-d Office_laser -H indefinite -t 'Sent from elsewhere'"));
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(eventually_true([] { return shows_part("Sent from elsewhere"); }))
      << "the document never showed in the queue";
  EXPECT_EQ(card_texts("Sent from elsewhere"), (std::vector<std::string>{"Waiting", "Cancel"}));
  run_command("cancel " + id);
  // The queue keeps recent documents: it stays, as cancelled, with "Try again".
  EXPECT_TRUE(eventually_true([] {
    return card_texts("Sent from elsewhere") == std::vector<std::string>{"Canceled", "Try again"};
  })) << "the cancelled document still shows as waiting";
  EXPECT_TRUE(shows("Print queue"));
}

TEST_F(Window, APrinterOutOfPaperShowsTheAdviceAndIsToldOnce) {
  NotificationRecorder notifications;
  ASSERT_TRUE(notifications.ready());
  ASSERT_TRUE(window_with_dashboard());
  ASSERT_EQ(operate(2, "diagnostics"), "handled");
  ASSERT_TRUE(eventually_true([] { return shows("Device help"); }));
  ASSERT_FALSE(shows("Add paper to continue."));

  // The supplies printer reports what this file says with its next document.
  const std::string state_file = fixture().dir() + "/studio-printer-state";
  std::ofstream(state_file) << "STATE: +media-empty\n";
  ASSERT_FALSE(submitted_job(lp("-d Studio_printer")).empty());
  EXPECT_TRUE(eventually_true([] { return shows("Add paper to continue."); }))
      << "the paper advice never showed";
  EXPECT_TRUE(eventually_true(
      [&] { return notifications.count_with_body("Add paper to continue.") == 1; }));

  // Later changes refresh the window again (a document printed elsewhere is
  // told); the empty tray is not told a second time.
  ASSERT_FALSE(submitted_job(lp("-d Hallway_printer -t 'Later one'")).empty());
  EXPECT_TRUE(eventually_true([&] {
    return notifications.count_with_body("Later one was printed on Hallway printer.") == 1;
  }));
  EXPECT_EQ(notifications.count_with_body("Add paper to continue."), 1);

  // Paper back in, for the tests after this one: the printer forgets the
  // condition only when it starts again, and the queue with its next document.
  std::filesystem::remove(state_file);
  ASSERT_TRUE(fixture().script("stop-printer", "ipp1"));
  ASSERT_TRUE(fixture().script("start-printer", "ipp1"));
  lp("-d Studio_printer");
  EXPECT_TRUE(eventually_true([] { return !shows("Add paper to continue."); }));
}

TEST_F(Window, AKilledSchedulerShowsTheFailureThenTheWindowRecoversByItself) {
  ASSERT_TRUE(window_with_dashboard());
  ASSERT_TRUE(fixture().script("stop-cupsd"));
  EXPECT_TRUE(eventually_true([] { return shows_part("couldn't be checked"); }))
      << "no failure card";
  ASSERT_TRUE(fixture().script("start-cupsd"));
  EXPECT_TRUE(eventually_true([] {
    return !shows_part("couldn't be checked") && shows("Studio printer");
  })) << "the window did not recover";

  // Subscribed again: a new document from elsewhere still shows by itself.
  ASSERT_EQ(operate(2, "queue"), "handled");
  const std::string id = submitted_job(lp("-d Office_laser -H indefinite -t 'After the restart'"));
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(eventually_true([] { return shows_part("After the restart"); }));
  run_command("cancel " + id);
}

}  // namespace
}  // namespace orvane_test
