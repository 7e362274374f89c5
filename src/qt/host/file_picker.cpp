/*
 * Opens a non-blocking Qt file dialog for a pick request and delivers the result over a one-shot
 * channel. pick makes the channel and runs open_file_dialog on the GUI thread, either directly or
 * queued. The dialog's finished signal sends the chosen path or PickCancelled through an
 * OutcomeSender that the dialog owns, then schedules the dialog for deletion. name_filters turns
 * the request's filters into the dialog's filter lines.
 */
#include "qt/host/file_picker.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QThread>
#include <memory>

#include "qt/host/host_window.hpp"

namespace qthost {
namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// Lives as a child of the dialog, so the sender goes when the dialog goes.
class OutcomeSender final : public QObject {
 public:
  OutcomeSender(platform::Sender<platform::PickOutcome> sender, QObject* parent)
      : QObject(parent), sender_(std::move(sender)) {}

  void send(platform::PickOutcome outcome) {
    // The sender is emptied after its first send, so any later call does nothing.
    if (!sender_) return;
    sender_.send(std::move(outcome));
    sender_ = platform::Sender<platform::PickOutcome>();
  }

 private:
  platform::Sender<platform::PickOutcome> sender_;
};

}  // namespace

QStringList name_filters(const std::vector<platform::FileFilter>& filters) {
  QStringList lines;
  QMimeDatabase mime_types;
  for (const auto& filter : filters) {
    QStringList patterns;
    for (const auto& pattern : filter.patterns) patterns << qstr(pattern);
    for (const auto& name : filter.mime_types) {
      const QMimeType type = mime_types.mimeTypeForName(qstr(name));
      if (type.isValid()) patterns << type.globPatterns();
    }
    if (filter.patterns.empty() && filter.mime_types.empty()) patterns << QStringLiteral("*");
    patterns.removeDuplicates();
    // A filter with no patterns whose MIME names are all unknown to the database is left out.
    if (patterns.isEmpty()) continue;
    // A filter named "PDF" with the pattern "*.pdf" gives "PDF (*.pdf)".
    lines << QStringLiteral("%1 (%2)").arg(qstr(filter.name), patterns.join(QLatin1Char(' ')));
  }
  return lines;
}

QFileDialog* open_file_dialog(const platform::PickRequest& request,
                              platform::Sender<platform::PickOutcome> sender) {
  auto* dialog = new QFileDialog(current_host_window(), qstr(request.title));
  // The dialog is non-modal and opened with show rather than exec, so no event loop is nested.
  dialog->setWindowModality(Qt::NonModal);
  const bool save = request.mode == platform::PickMode::Save;
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving may name a file that does not exist yet; opening needs an existing one.
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.accept_label.empty()) {
    dialog->setLabelText(QFileDialog::Accept, qstr(request.accept_label));
  }
  const QStringList filters = name_filters(request.filters);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  if (save && !request.suggested_name.empty()) dialog->selectFile(qstr(request.suggested_name));

  auto* outcome = new OutcomeSender(std::move(sender), dialog);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, outcome](int result) {
    const QStringList chosen = dialog->selectedFiles();
    // A rejected dialog or an empty selection counts as cancelled. QFile::encodeName converts the
    // path to the local file name encoding.
    if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.front().isEmpty()) {
      outcome->send(platform::PickedPath{QFile::encodeName(chosen.front()).toStdString()});
    } else {
      outcome->send(platform::PickCancelled{});
    }
    // Deletion is deferred because this runs inside the dialog's own signal.
    dialog->deleteLater();
  });
  dialog->show();
  return dialog;
}

platform::Receiver<platform::PickOutcome> QtFilePicker::pick(const platform::PickRequest& request) {
  QCoreApplication* application = QCoreApplication::instance();
  // Without a QApplication there can be no widget dialog, so a default-constructed receiver is
  // returned.
  if (!qobject_cast<QApplication*>(application)) return {};
  auto [sender, receiver] = platform::oneshot<platform::PickOutcome>();
  if (QThread::currentThread() == application->thread()) {
    open_file_dialog(request, std::move(sender));
  } else {
    // Captured directly in a non-mutable lambda, the sender would be const and could not be moved
    // out; held through the shared pointer, it can be.
    auto pending = std::make_shared<platform::Sender<platform::PickOutcome>>(std::move(sender));
    QMetaObject::invokeMethod(
        application, [request, pending] { open_file_dialog(request, std::move(*pending)); },
        Qt::QueuedConnection);
  }
  return std::move(receiver);
}

}  // namespace qthost
