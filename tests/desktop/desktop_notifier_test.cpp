// Desktop notifications as a notification server receives them, on a private
// session bus (the test runs under dbus-run-session) with the recording
// server from notification_server.cpp.

#include "desktop/desktop_notifier.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>

// Passed to posix_spawn so that the server inherits this process's environment, including the
// private session bus address.
extern char** environ;

namespace {

// Polls the condition while running the event loop in 20 ms slices, giving up after limit_ms.
// Queued D-Bus replies and signals are only delivered while events are processed here.
bool process_until(const std::function<bool()>& condition, int limit_ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Spawns the recording notification server as a child process. The destructor stops it with
// SIGTERM and reaps it, so each test starts without a server owning the name.
class NotificationServer {
 public:
  NotificationServer() {
    char* argv[] = {const_cast<char*>(NOTIFICATION_SERVER), nullptr};
    // When the spawn fails, pid_ stays -1, which makes ready() false and the destructor do
    // nothing.
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~NotificationServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  // Waits until the notifications service name is registered on the bus, since calls made before
  // that would find no server.
  bool ready() const {
    return pid_ > 0 && process_until([] {
             return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                 desktop::kNotificationsService);
           });
  }
  // If the reply is not a JSON array, fromJson and array() give an empty array, so size checks
  // fail.
  QJsonArray calls() const {
    const QDBusReply<QString> reply = recorder("Calls");
    return QJsonDocument::fromJson(reply.value().toUtf8()).array();
  }
  void invoke(uint id, const QString& action) const { recorder("Invoke", id, action); }

 private:
  // A blocking call with a 5 second timeout to the recorder's test object on the same service
  // name.
  template <typename... Args>
  static QDBusMessage recorder(const char* method, Args... args) {
    auto call =
        QDBusMessage::createMethodCall(desktop::kNotificationsService, "/org/orvane/test/Recorder",
                                       "org.orvane.test.NotificationRecorder", method);
    call.setArguments({QVariant::fromValue(args)...});
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  }

  pid_t pid_ = -1;
};

// Each notify must be answered true on the answered signal. A repeated key must send the first
// notification's server id as replaces_id, and shown() then counts two keys, not three
// notifications.
TEST(DesktopNotifier, SendsWhatTheServerShowsAndReplacesByKey) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  desktop::DesktopNotifier notifier("Orvane", "org.orvane.PrintScan");
  ASSERT_TRUE(notifier.available());
  QSignalSpy answers(&notifier, &desktop::DesktopNotifier::answered);

  notifier.notify("job:Office_laser-3", "Document finished", "Report was printed.", "queue");
  notifier.notify("printer:Studio_printer", "Printer needs attention", "Add paper to continue.",
                  "printer:Studio_printer");
  ASSERT_TRUE(process_until([&] { return answers.count() == 2; }));
  // The same key again, while the first is still shown: it replaces it.
  notifier.notify("job:Office_laser-3", "Document failed", "Report could not be printed.", "queue");
  ASSERT_TRUE(process_until([&] { return answers.count() == 3; }));
  for (const auto& answer : answers) EXPECT_TRUE(answer.at(0).toBool());

  const QJsonArray calls = server.calls();
  ASSERT_EQ(calls.size(), 3);
  struct Expected {
    const char* summary;
    const char* body;
    int replaces;
  };
  // The replaced id is the one the server assigned, read back from its record of the first call.
  const int first_id = calls[0].toObject()["id"].toInt();
  const Expected expected[] = {
      {"Document finished", "Report was printed.", 0},
      {"Printer needs attention", "Add paper to continue.", 0},
      {"Document failed", "Report could not be printed.", first_id},
  };
  for (int i = 0; i < 3; ++i) {
    const QJsonObject call = calls[i].toObject();
    SCOPED_TRACE(i);
    EXPECT_EQ(call["app_name"].toString(), "Orvane");
    EXPECT_EQ(call["summary"].toString(), expected[i].summary);
    EXPECT_EQ(call["body"].toString(), expected[i].body);
    EXPECT_EQ(call["replaces_id"].toInt(), expected[i].replaces);
    EXPECT_EQ(call["desktop_entry"].toString(), "org.orvane.PrintScan");
    EXPECT_EQ(call["actions"].toArray().first().toString(), "default");
  }
  EXPECT_EQ(notifier.shown(), 2);
}

// Only the default action on one of this notifier's own notifications must emit activated. The id
// of the printer notification plus 100 belongs to no one and is ignored.
TEST(DesktopNotifier, TheDefaultActionTellsWhichViewToRaise) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  desktop::DesktopNotifier notifier("Orvane", "org.orvane.PrintScan");
  QSignalSpy answers(&notifier, &desktop::DesktopNotifier::answered);
  QSignalSpy activated(&notifier, &desktop::DesktopNotifier::activated);
  notifier.notify("job:Office_laser-3", "Document finished", "Report was printed.", "queue");
  notifier.notify("printer:Studio_printer", "Printer needs attention", "Add paper to continue.",
                  "printer:Studio_printer");
  ASSERT_TRUE(process_until([&] { return answers.count() == 2; }));
  const QJsonArray calls = server.calls();
  ASSERT_EQ(calls.size(), 2);
  const auto id_of = [&](int i) { return static_cast<uint>(calls[i].toObject()["id"].toInt()); };

  // Another button, or a notification someone else sent: nothing to raise.
  server.invoke(id_of(0), "other");
  server.invoke(id_of(1) + 100, "default");
  server.invoke(id_of(1), "default");
  ASSERT_TRUE(process_until([&] { return activated.count() >= 1; }));
  ASSERT_TRUE(process_until([&] { return notifier.shown() == 0; }));
  ASSERT_EQ(activated.count(), 1);
  // The emitted value is the fourth notify argument, not the notification key.
  EXPECT_EQ(activated.at(0).at(0).toString(), "printer:Studio_printer");
}

// No server is spawned here, and earlier tests' servers were stopped by their destructors, so the
// call must fail. The failure shows as a false answer and shown() staying at 0.
TEST(DesktopNotifier, WithoutAServerNotifyingFailsQuietly) {
  desktop::DesktopNotifier notifier("Orvane", "org.orvane.PrintScan");
  QSignalSpy answers(&notifier, &desktop::DesktopNotifier::answered);
  notifier.notify("job:Office_laser-3", "Document finished", "Report was printed.", "queue");
  ASSERT_TRUE(process_until([&] { return answers.count() == 1; }));
  EXPECT_FALSE(answers.at(0).at(0).toBool());
  EXPECT_EQ(notifier.shown(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before the tests run, since the bus connection and event
  // processing used above depend on it.
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
