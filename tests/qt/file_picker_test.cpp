// The file dialog answers on the request's receiver without blocking.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "qt/host/file_picker.hpp"
#include "tree.hpp"

namespace qthost {
namespace {

using namespace qthost::testing;
using platform::PickOutcome;
using platform::RecvStatus;

// Returns the first visible file dialog among the top-level windows, or nullptr if there is none.
QFileDialog* open_dialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

platform::PickRequest document_request() {
  platform::PickRequest request;
  request.thread_name = "orvane-document-picker";
  request.title = "Choose a document to print";
  request.accept_label = "Print";
  // Each filter holds a name, MIME types and patterns. The empty "All files" filter becomes "(*)",
  // as the name_filters test below shows.
  request.filters = {
      {"Documents and images", {"application/pdf", "image/png", "image/jpeg", "text/plain"}, {}},
      {"All files", {}, {}}};
  return request;
}

platform::PickRequest save_request() {
  platform::PickRequest request;
  request.thread_name = "orvane-scan-save-picker";
  request.mode = platform::PickMode::Save;
  request.title = "Save scanned page";
  request.accept_label = "Save";
  // The dialog is expected to preselect this name; the save test checks it.
  request.suggested_name = "scanned-page-1.png";
  return request;
}

// Waits for the outcome while the event loop runs.
platform::TryRecv<PickOutcome> outcome_of(platform::Receiver<PickOutcome>& receiver) {
  // Stops at the first status that is not Empty, so the result is either a value or Disconnected.
  platform::TryRecv<PickOutcome> result;
  wait_until([&] {
    result = receiver.try_recv();
    return result.status != RecvStatus::Empty;
  });
  return result;
}

TEST(FilePicker, OpeningAcceptsAnExistingFileWithoutBlocking) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.pdf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4\n");
  file.close();

  QtFilePicker picker;
  auto receiver = picker.pick(document_request());
  ASSERT_TRUE(receiver);
  // Nothing has arrived yet, which shows pick() did not wait for the user.
  EXPECT_EQ(receiver.try_recv().status, RecvStatus::Empty);  // pick() returned at once

  QFileDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Choose a document to print");
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Print");
  EXPECT_EQ(dialog->nameFilters().size(), 2);
  // Non-modal, so the rest of the application stays usable while the dialog is open.
  EXPECT_FALSE(dialog->isModal());

  dialog->selectFile(path);
  // QFileDialog declares its accept override protected. Calling it through QDialog reaches the
  // same override by virtual dispatch.
  static_cast<QDialog*>(dialog)->accept();
  auto result = outcome_of(receiver);
  ASSERT_EQ(result.status, RecvStatus::Value);
  ASSERT_TRUE(std::holds_alternative<platform::PickedPath>(*result.value));
  EXPECT_EQ(std::get<platform::PickedPath>(*result.value).path, path.toStdString());
  // Exactly one outcome: then the dialog goes and the channel closes.
  EXPECT_EQ(outcome_of(receiver).status, RecvStatus::Disconnected);
}

TEST(FilePicker, CancellingIsAnOutcomeNotAFailure) {
  QtFilePicker picker;
  auto receiver = picker.pick(document_request());
  QFileDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  auto result = outcome_of(receiver);
  ASSERT_EQ(result.status, RecvStatus::Value);
  EXPECT_TRUE(std::holds_alternative<platform::PickCancelled>(*result.value));
}

TEST(FilePicker, ADialogThatGoesAwayWithoutAnAnswerClosesTheChannel) {
  QtFilePicker picker;
  auto receiver = picker.pick(document_request());
  QPointer<QFileDialog> dialog = open_dialog();
  ASSERT_TRUE(dialog);
  // Destroying the dialog without accepting or rejecting must close the channel without sending a
  // value; the QPointer check guards against it being gone already.
  delete dialog.data();
  EXPECT_EQ(outcome_of(receiver).status, RecvStatus::Disconnected);
}

TEST(FilePicker, SavingSuggestsTheNameAndAcceptsANewPath) {
  QTemporaryDir dir;
  QtFilePicker picker;
  auto receiver = picker.pick(save_request());
  QFileDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  // A preselected entry shows suggested_name was applied.
  ASSERT_FALSE(dialog->selectedFiles().isEmpty());
  EXPECT_TRUE(dialog->selectedFiles().front().endsWith("scanned-page-1.png"));

  const QString target = dir.filePath("page.png");
  dialog->selectFile(target);
  static_cast<QDialog*>(dialog)->accept();
  auto result = outcome_of(receiver);
  ASSERT_EQ(result.status, RecvStatus::Value);
  ASSERT_TRUE(std::holds_alternative<platform::PickedPath>(*result.value));
  EXPECT_EQ(std::get<platform::PickedPath>(*result.value).path, target.toStdString());
}

// A keyboard user types a name and presses Enter: the dialog's default
// button answers, for opening and for saving alike.
TEST(FilePicker, EnterInTheNameFieldAnswersWithTheTypedFile) {
  QTemporaryDir dir;
  QFile existing(dir.filePath("report.pdf"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("%PDF-1.4\n");
  existing.close();
  const struct {
    platform::PickRequest request;
    QString typed;
  } cases[] = {{document_request(), "report.pdf"}, {save_request(), "page.png"}};

  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.title);
    QtFilePicker picker;
    auto receiver = picker.pick(c.request);
    QFileDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    // Typed names resolve in the temporary directory, which is what the expected path
    // dir.filePath(typed) assumes.
    dialog->setDirectory(dir.path());
    // Typed as a user does: into the focused name field of the active dialog
    // (the dialog keeps its list's selection in step only while the field
    // has the focus), over whatever name it suggested.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Ctrl+A selects the suggested name so the typed text replaces it.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, c.typed);
    QPushButton* accept = nullptr;
    // Return answers through the default button, so the test finds that button and checks it
    // carries the request's accept label.
    for (auto* button : dialog->findChildren<QPushButton*>()) {
      if (button->isDefault()) accept = button;
    }
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->text(), QString::fromStdString(c.request.accept_label));
    // Return is pressed only once the default button is enabled.
    ASSERT_TRUE(wait_until([&] { return accept->isEnabled(); }, 10000));
    QTest::keyClick(name, Qt::Key_Return);
    auto result = outcome_of(receiver);
    ASSERT_EQ(result.status, RecvStatus::Value);
    ASSERT_TRUE(std::holds_alternative<platform::PickedPath>(*result.value));
    EXPECT_EQ(std::get<platform::PickedPath>(*result.value).path,
              dir.filePath(c.typed).toStdString());
  }
}

TEST(FilePicker, ARequestFromAnotherThreadOpensOnTheGuiThread) {
  QtFilePicker picker;
  platform::Receiver<PickOutcome> receiver;
  // Here pick() runs off the GUI thread, so the dialog is not awaited at once; the test polls for
  // it below and then checks which thread it belongs to.
  std::thread requester([&] { receiver = picker.pick(document_request()); });
  requester.join();
  ASSERT_TRUE(receiver);
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(wait_until([&] { return (dialog = open_dialog()) != nullptr; }));
  EXPECT_EQ(dialog->thread(), QApplication::instance()->thread());
  dialog->reject();
  auto result = outcome_of(receiver);
  ASSERT_EQ(result.status, RecvStatus::Value);
  EXPECT_TRUE(std::holds_alternative<platform::PickCancelled>(*result.value));
}

TEST(FilePicker, FiltersListTheirPatterns) {
  // "no/such-type" adds no pattern. A filter whose only type is unknown is dropped, while a filter
  // left empty on purpose matches everything, so three filters give two lines.
  const QStringList lines = name_filters(
      {{"Documents and images", {"application/pdf", "image/png", "no/such-type"}, {"*.txt"}},
       {"All files", {}, {}},
       {"Nothing known", {"no/such-type"}, {}}});
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("Documents and images ("));
  EXPECT_TRUE(lines[0].contains("*.pdf"));
  EXPECT_TRUE(lines[0].contains("*.png"));
  EXPECT_TRUE(lines[0].contains("*.txt"));
  EXPECT_EQ(lines[1], "All files (*)");
}

}  // namespace
}  // namespace qthost
