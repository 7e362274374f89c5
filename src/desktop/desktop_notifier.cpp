/*
 * Sends freedesktop notifications without waiting and keeps track of what the server answers.
 * notify() fires Notify asynchronously. on_answer then records the server's id twice: id to target
 * for clicks, and key to id for replacement. on_action_invoked turns a default-action click on a
 * known id into activated(target), and on_closed drops both records for that id.
 */
#include "desktop/desktop_notifier.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace desktop {
namespace {

// Let the server decide how long it stays.
constexpr int kServerDefaultTimeout = -1;

}  // namespace

DesktopNotifier::DesktopNotifier(QString application, QString desktop_entry, QObject* parent)
    : QObject(parent),
      application_(std::move(application)),
      desktop_entry_(std::move(desktop_entry)) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  connected_ = true;
  // Signals of any sender on the interface: the server's unique name may
  // change when it restarts.
  bus.connect(QString(), kNotificationsPath, kNotificationsInterface, "ActionInvoked", this,
              SLOT(on_action_invoked(uint, QString)));
  bus.connect(QString(), kNotificationsPath, kNotificationsInterface, "NotificationClosed", this,
              SLOT(on_closed(uint, uint)));
}

bool DesktopNotifier::available() const { return connected_; }

void DesktopNotifier::notify(const QString& key, const QString& summary, const QString& body,
                             const QString& target) {
  if (!connected_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                     kNotificationsInterface, "Notify");
  const auto previous = by_key_.find(key);
  // Replaces id 0 asks the server for a new notification; a known key reuses its id so the server
  // updates the one already on screen.
  const uint replaces = previous == by_key_.end() ? 0U : previous->second;
  // The label is what servers that show actions as buttons put on it.
  const QStringList actions = {kDefaultAction, QStringLiteral("Show")};
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), desktop_entry_);
  call << application_ << replaces << QString() << summary << body << actions << hints
       << kServerDefaultTimeout;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, key, target](QDBusPendingCallWatcher* done) { on_answer(done, key, target); });
}

void DesktopNotifier::on_answer(QDBusPendingCallWatcher* call, const QString& key,
                                const QString& target) {
  // deleteLater rather than delete, because the watcher is still emitting finished while this
  // runs.
  call->deleteLater();
  const QDBusPendingReply<uint> reply = *call;
  if (reply.isError()) {
    Q_EMIT answered(false);
    return;
  }
  const uint id = reply.value();
  targets_[id] = target;
  by_key_[key] = id;
  Q_EMIT answered(true);
}

void DesktopNotifier::on_action_invoked(uint id, const QString& action) {
  const auto found = targets_.find(id);
  // The signal arrives for every client's notifications, so ids this notifier never recorded are
  // ignored, as are actions other than the default one.
  if (found == targets_.end() || action != QLatin1String(kDefaultAction)) return;
  Q_EMIT activated(found->second);
}

void DesktopNotifier::on_closed(uint id, uint /*reason*/) {
  targets_.erase(id);
  for (auto it = by_key_.begin(); it != by_key_.end(); ++it) {
    if (it->second == id) {
      // erase invalidates `it`, so the loop has to stop here.
      by_key_.erase(it);
      break;
    }
  }
}

}  // namespace desktop
