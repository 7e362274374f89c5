// A stand-in for the desktop's notification server on a private session bus:
// implements org.freedesktop.Notifications, records every Notify call, and
// lets a test click a notification (org.orvane.test.NotificationRecorder).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

// Holds the state that both D-Bus objects share: each Notify call is recorded here, and Recorder
// reads those records and emits this object's signals, so clients see every signal come from the
// notifications path.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // One JSON object per Notify call, in arrival order. Nothing clears it, so Recorder::Calls
  // returns every call since start-up.
  QJsonArray calls;

 public Q_SLOTS:
  QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
  // Qt D-Bus turns the non-const reference parameters into extra output arguments, so the reply
  // carries four strings: the returned name first, then vendor, version and spec version.
  QString GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
    vendor = QStringLiteral("orvane tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("recorder");
  }
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expire_timeout) {
    // A nonzero replaces_id is returned as is and uses no new number. For example, two fresh calls
    // get 1 and 2, and a call replacing 1 returns 1 while last_id_ stays 2. Both calls are still
    // recorded.
    const uint id = replaces_id != 0 ? replaces_id : ++last_id_;
    // The ids are cast to int for JSON. Of the hints, only desktop-entry is kept, and it is an
    // empty string when absent.
    QJsonObject call{{"id", static_cast<int>(id)},
                     {"app_name", app_name},
                     {"replaces_id", static_cast<int>(replaces_id)},
                     {"app_icon", app_icon},
                     {"summary", summary},
                     {"body", body},
                     {"actions", QJsonArray::fromStringList(actions)},
                     {"desktop_entry", hints.value(QStringLiteral("desktop-entry")).toString()},
                     {"expire_timeout", expire_timeout}};
    calls.append(call);
    return id;
  }
  // In the notifications spec, reason 3 means closed by a CloseNotification call. The id is not
  // checked against earlier calls.
  void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

 Q_SIGNALS:
  void NotificationClosed(uint id, uint reason);
  void ActionInvoked(uint id, const QString& action_key);

 private:
  uint last_id_ = 0;
};

class Recorder : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.orvane.test.NotificationRecorder")

 public:
  explicit Recorder(NotificationServer& server) : server_(server) {}

 public Q_SLOTS:
  // Every Notify call so far, as a JSON array.
  QString Calls() {
    return QString::fromUtf8(QJsonDocument(server_.calls).toJson(QJsonDocument::Compact));
  }
  // What a server does when the user clicks: the action, then the close.
  void Invoke(uint id, const QString& action) {
    Q_EMIT server_.ActionInvoked(id, action);
    // Reason 2 is the spec's dismissal by the user.
    Q_EMIT server_.NotificationClosed(id, 2);
  }
  void Quit() { QCoreApplication::quit(); }

 private:
  // The server must outlive this object; main declares it first, so it is destroyed last.
  NotificationServer& server_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto bus = QDBusConnection::sessionBus();
  NotificationServer server;
  Recorder recorder(server);
  const auto options = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
  // Both objects are exported before the well-known name is claimed, so a client that sees the
  // name can already call them. Registration fails if another server owns the name.
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, options) ||
      !bus.registerObject(QStringLiteral("/org/orvane/test/Recorder"), &recorder, options) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::fprintf(stderr, "notification_server: cannot register on the session bus\n");
    return 1;
  }
  return QCoreApplication::exec();
}

#include "notification_server.moc"
