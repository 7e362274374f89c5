/*
 * Copies text to the system clipboard through Qt, always on the GUI thread: directly when already
 * there, otherwise by a queued call to it.
 */
#include "qt/host/clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

namespace qthost {

bool QtClipboard::copy_text(const std::string& text) {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!application) return false;
  const QString copied = QString::fromStdString(text);
  if (QThread::currentThread() == application->thread()) {
    QGuiApplication::clipboard()->setText(copied);
  } else {
    // The lambda holds its own copy of the string, and true is returned before the queued call has
    // set it.
    QMetaObject::invokeMethod(
        application, [copied] { QGuiApplication::clipboard()->setText(copied); },
        Qt::QueuedConnection);
  }
  return true;
}

}  // namespace qthost
