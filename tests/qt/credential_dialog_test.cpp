// The administrator question as the print service's worker asks it: a real
// dialog on the application's thread, which keeps handling events while the
// worker waits; cancelling gives nothing back.

#include "qt/host/credential_dialog.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <optional>
#include <thread>

namespace {

struct Asked {
  std::optional<devices::Credentials> answer;
  int ticks = 0;  // timer events the application handled meanwhile
  QString retry_text;
  QString suggested_user;
};

// Asks from a worker thread; `respond` acts on the dialog once it shows.
Asked ask_from_worker(const devices::CredentialRequest& request,
                      const std::function<void(qthost::CredentialDialog&)>& respond) {
  Asked asked;
  QWidget window;
  const auto provider = qthost::credential_dialog_provider(&window);
  std::atomic<bool> done = false;
  std::thread worker([&] {
    asked.answer = provider(request);
    done = true;
  });
  // The dialog runs its own event loop on this thread; the timer, handled
  // there, both counts events and answers once the dialog shows.
  bool responded = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++asked.ticks;
    auto* dialog = qobject_cast<qthost::CredentialDialog*>(QApplication::activeModalWidget());
    if (!dialog || responded || asked.ticks < 3) return;
    responded = true;
    asked.suggested_user = dialog->findChild<QLineEdit*>(QStringLiteral("credential-user"))->text();
    if (auto* retry = dialog->findChild<QLabel*>(QStringLiteral("credential-retry"))) {
      asked.retry_text = retry->text();
    }
    respond(*dialog);
  });
  tick.start(5);
  QElapsedTimer limit;
  limit.start();
  while (!done && limit.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  return asked;
}

TEST(CredentialDialog, TheWorkerWaitsForTheAnswerWhileTheWindowKeepsWorking) {
  const auto asked = ask_from_worker({"alex", 1, 3}, [](qthost::CredentialDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("credential-user"))->setText(" admin ");
    dialog.findChild<QLineEdit*>(QStringLiteral("credential-password"))->setText("s3cret");
    dialog.accept();
  });
  ASSERT_TRUE(asked.answer.has_value());
  EXPECT_EQ(asked.answer->user, "admin");
  EXPECT_EQ(asked.answer->password, "s3cret");
  EXPECT_EQ(asked.suggested_user, "alex");
  EXPECT_TRUE(asked.retry_text.isEmpty()) << "the first question does not say it failed";
  EXPECT_GE(asked.ticks, 3) << "the application's thread handled events while asking";
}

TEST(CredentialDialog, CancellingGivesUpAndALaterQuestionSaysTheLastFailed) {
  const auto asked = ask_from_worker({"admin", 2, 3}, [](qthost::CredentialDialog& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("credential-password"))->setText("typed");
    dialog.reject();
  });
  EXPECT_FALSE(asked.answer.has_value());
  EXPECT_TRUE(asked.retry_text.contains(QStringLiteral("attempt 2 of 3")))
      << asked.retry_text.toStdString();
}

TEST(CredentialDialog, TakingTheAnswerClearsThePassword) {
  qthost::CredentialDialog dialog({"admin", 1, 3});
  auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("credential-password"));
  password->setText("s3cret");
  EXPECT_EQ(dialog.take_credentials().password, "s3cret");
  EXPECT_TRUE(password->text().isEmpty());
}

}  // namespace
