#pragma once
// Desktop notifications through org.freedesktop.Notifications on the session
// bus. Sending never waits for the notification server, so it is safe on the
// UI thread; the server's answer (the notification's id) arrives later.

#include <QObject>
#include <QString>
#include <map>

class QDBusPendingCallWatcher;

namespace desktop {

inline constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";
// The action a server invokes when the notification itself is clicked.
inline constexpr const char* kDefaultAction = "default";

class DesktopNotifier : public QObject {
  Q_OBJECT

 public:
  // `application` is what servers show as the sender; `desktop_entry` lets
  // them find its icon and group its notifications.
  DesktopNotifier(QString application, QString desktop_entry, QObject* parent = nullptr);

  // False when there is no session bus to send on.
  bool available() const;

  // Sends one notification; `target` comes back through activated() when the
  // user clicks it. A notification with the same `key` as one still shown
  // replaces it instead of stacking up.
  void notify(const QString& key, const QString& summary, const QString& body,
              const QString& target);

  // Notifications the server acknowledged and has not closed yet.
  int shown() const { return static_cast<int>(targets_.size()); }

 Q_SIGNALS:
  // The default action of one of these notifications was invoked.
  void activated(const QString& target);
  // The server answered a notify() (successfully or not); for tests and logs.
  void answered(bool ok);

 private Q_SLOTS:
  void on_action_invoked(uint id, const QString& action);
  void on_closed(uint id, uint reason);

 private:
  void on_answer(QDBusPendingCallWatcher* call, const QString& key, const QString& target);

  QString application_;
  QString desktop_entry_;
  bool connected_ = false;
  std::map<uint, QString> targets_;  // server id -> target
  std::map<QString, uint> by_key_;   // key -> server id
};

}  // namespace desktop
