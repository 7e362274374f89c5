/*
 * Carries platform wakes from any thread to a queued call on the GUI thread. install marks the
 * newest bridge as the installed one and gives the platform a callback holding the bridge by
 * shared pointer, so the bridge outlives its target. detach clears the target under the bridge's
 * mutex and removes the callback only if no newer bridge replaced it.
 */
#include "qt/host/wake_bridge.hpp"

#include <QMetaObject>

#include "platform/wake.hpp"

namespace qthost {
namespace {
std::mutex installed_mutex;
WakeBridge* installed = nullptr;
}  // namespace

WakeBridge::WakeBridge(QObject* target, std::function<void()> on_wake)
    : target_(target), on_wake_(std::move(on_wake)) {}

std::shared_ptr<WakeBridge> WakeBridge::install(QObject* target, std::function<void()> on_wake) {
  std::shared_ptr<WakeBridge> bridge(new WakeBridge(target, std::move(on_wake)));
  {
    std::lock_guard lock(installed_mutex);
    installed = bridge.get();
  }
  platform::set_wake_callback([bridge] { bridge->wake(); });
  return bridge;
}

void WakeBridge::detach() {
  {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
  }
  std::lock_guard lock(installed_mutex);
  if (installed == this) {
    installed = nullptr;
    platform::set_wake_callback(nullptr);
  }
}

void WakeBridge::wake() {
  // Only the first wake since the last delivery posts; the flag is reset when the queued call
  // runs, so wakes arriving before then fold into it.
  if (posted_.exchange(true)) return;
  // Holding the lock while posting keeps the target alive: detach() waits
  // for it before the target is destroyed.
  std::lock_guard lock(mutex_);
  if (!target_) return;
  QMetaObject::invokeMethod(
      target_,
      [this] {
        posted_.store(false);
        if (on_wake_) on_wake_();
      },
      Qt::QueuedConnection);
}

}  // namespace qthost
