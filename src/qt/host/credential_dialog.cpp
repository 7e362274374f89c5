/*
 * Asks for an administrator's user name and password in a modal dialog and hands the answer to the
 * print service. From the second attempt, the dialog shows a retry notice. take_credentials reads
 * both fields and clears the password. credential_dialog_provider wraps the dialog in a callable
 * that runs it on the application's thread, and a worker that calls it waits until the dialog
 * closes.
 */
#include "qt/host/credential_dialog.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace qthost {

CredentialDialog::CredentialDialog(const devices::CredentialRequest& request, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Administrator rights needed"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* explanation =
      new QLabel(QStringLiteral("Changing printers needs the user name and password of an account "
                                "allowed to manage them."),
                 this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  // Shown only from the second attempt, for example reading "attempt 2 of 3".
  if (request.attempt > 1) {
    auto* again = new QLabel(QStringLiteral("That user name and password were not accepted. "
                                            "Try again (attempt %1 of %2).")
                                 .arg(request.attempt)
                                 .arg(request.attempts),
                             this);
    again->setObjectName(QStringLiteral("credential-retry"));
    again->setWordWrap(true);
    layout->addWidget(again);
  }

  auto* form = new QFormLayout;
  user_ = new QLineEdit(QString::fromStdString(request.user), this);
  user_->setObjectName(QStringLiteral("credential-user"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("credential-password"));
  password_->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("User name"), user_);
  form->addRow(QStringLiteral("Password"), password_);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  auto* confirm = buttons->addButton(QStringLiteral("Authenticate"), QDialogButtonBox::AcceptRole);
  // As the default button, Authenticate is pressed by Enter in either field.
  confirm->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The user name is usually right already; the password never is.
  password_->setFocus();
}

devices::Credentials CredentialDialog::take_credentials() {
  // Surrounding spaces are trimmed from the user name; the password is taken exactly as typed.
  devices::Credentials given{user_->text().trimmed().toStdString(),
                             password_->text().toStdString()};
  password_->clear();
  return given;
}

devices::CredentialProvider credential_dialog_provider(QWidget* parent) {
  // The QPointer becomes null if the parent is destroyed first, and the dialog then opens without
  // a parent.
  return [parent = QPointer<QWidget>(parent)](const devices::CredentialRequest& request) {
    std::optional<devices::Credentials> answer;
    // Capturing by reference holds on both paths: the direct call returns before answer is read,
    // and the blocking queued call makes the asking thread wait until ask has finished.
    const auto ask = [&] {
      CredentialDialog dialog(request, parent.data());
      if (dialog.exec() == QDialog::Accepted) answer = dialog.take_credentials();
    };
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application there is no thread to show the dialog on, so the answer stays empty.
    if (!application) return answer;
    // The GUI thread must call directly, because a blocking queued call to its own thread would
    // wait on itself.
    if (QThread::currentThread() == application->thread()) {
      ask();
    } else {
      // The worker waits; the application's thread shows the dialog and
      // keeps handling events meanwhile.
      QMetaObject::invokeMethod(application, ask, Qt::BlockingQueuedConnection);
    }
    return answer;
  };
}

}  // namespace qthost
