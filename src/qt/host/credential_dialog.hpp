#pragma once
// The question a desktop print manager asks when the print service wants a
// right the user lacks: an administrator's user name and password, in a
// modal dialog over the window. The service asks from a worker thread, which
// waits while the window goes on working; cancelling gives up.

#include <QDialog>

#include "devices/records.hpp"

class QLabel;
class QLineEdit;

namespace qthost {

class CredentialDialog : public QDialog {
  Q_OBJECT

 public:
  CredentialDialog(const devices::CredentialRequest& request, QWidget* parent = nullptr);

  // What was typed; the password field is cleared, so the dialog keeps no
  // copy of it.
  devices::Credentials take_credentials();

 private:
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
};

// A provider for the print service that asks with a CredentialDialog over
// `parent` on the application's thread, from whichever thread asks.
devices::CredentialProvider credential_dialog_provider(QWidget* parent);

}  // namespace qthost
