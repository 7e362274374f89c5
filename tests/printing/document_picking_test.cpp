/*
 * Drives the app through a test fixture to check what happens when the user asks to print a
 * document: a file picker opens, and a pick, a cancel or a failure each change the state and the
 * screen in their own way. Each test builds a Fixture, usually starts it with a snapshot, then
 * sends messages or picks a path. It then pumps the event loop until a receiver or picker slot in
 * the state is empty, which marks that an asynchronous answer has been applied. The fake preview
 * service can be held and released to control when its result arrives. The fake picker records
 * each request and answers on command.
 */
#include <gtest/gtest.h>

#include "app/dispatch.hpp"
#include "platform/worker.hpp"
#include "printing/document_picking.hpp"
#include "printing_fixture.hpp"

namespace {

using printtest::Fixture;
using printtest::is_dashboard;
using printtest::is_print_view;
using printtest::printer;
namespace msg = app::msg;

// Every failure case below must leave exactly this notice; it is compared whole with operator==,
// so changing any of its three fields breaks that test.
const app::Notice kPickerFailed{"Could not open the file picker",
                                "Try again, or print from the document's app.", false};

TEST(DocumentPicking, RequestAsksForDocumentsAndImagesAndStillAllowsEveryFile) {
  Fixture f;
  f.start_with_snapshot();
  f.send(msg::PrintDocument{});
  ASSERT_EQ(f.picker->requests.size(), 1u);
  const platform::PickRequest& request = f.picker->requests[0];
  EXPECT_EQ(request.mode, platform::PickMode::Open);
  EXPECT_EQ(request.title, "Choose a document to print");
  EXPECT_EQ(request.accept_label, "Choose");
  EXPECT_EQ(request.thread_name, "orvane-document-picker");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].name, "Documents and images");
  EXPECT_EQ(request.filters[0].mime_types,
            (std::vector<std::string>{"application/pdf", "image/png", "image/jpeg", "text/plain"}));
  // The second filter has neither MIME types nor patterns, which is how the request keeps every
  // file selectable alongside the documents-and-images filter.
  EXPECT_TRUE(request.filters[1].mime_types.empty());
  EXPECT_TRUE(request.filters[1].patterns.empty());
  EXPECT_TRUE(f.state().document_picker.has_value());
  EXPECT_TRUE(f.root->needs_idle_sync()) << "polling continues while the picker is open";
}

TEST(DocumentPicking, APickedDocumentGetsAPrinterAPreviewAndThePrintView) {
  Fixture f;
  f.start_with_snapshot();
  // Cleared after startup so the list checked below holds only the workers the pick itself starts.
  platform::clear_started_workers();
  // Holding the preview keeps the state in PreviewLoading, so the loading text can be checked
  // before the result lands.
  f.preview->hold();
  f.pick("/home/ana/Travel itinerary.pdf");

  EXPECT_EQ(f.state().selected_document, "/home/ana/Travel itinerary.pdf");
  EXPECT_EQ(f.state().selected_printer, "Studio_printer") << "the default queue";
  EXPECT_TRUE(std::holds_alternative<app::PreviewLoading>(f.state().preview));
  ASSERT_TRUE(is_print_view(f.content()));
  EXPECT_TRUE(printtest::has_text(f.content(), "Preparing document preview"));
  // Order matters here: the preview worker starts before the one asking what the preselected
  // printer offers.
  EXPECT_EQ(platform::started_workers(),
            (std::vector<std::string>{"qiro-print-preview", "qiro-printer-options"}))
      << "the preview, and what the preselected printer offers";

  f.preview->release();
  // The preview receiver empties once the worker's result has been applied, so the test waits on
  // that rather than on a fixed delay.
  ASSERT_TRUE(f.pump_until([&] { return !f.state().preview_receiver.has_value(); }));
  const auto* ready = std::get_if<app::PreviewReady>(&f.state().preview);
  ASSERT_NE(ready, nullptr);
  // The expected width is the length of the picked path, so the fake's picture shows which
  // document it was made for.
  EXPECT_EQ(ready->width, std::string("/home/ana/Travel itinerary.pdf").size());
  ASSERT_EQ(f.preview->calls().size(), 1u);
  EXPECT_EQ(f.preview->calls()[0].category, 1) << "the category is passed on unchanged";
  // The limit passed on is 720, the same largest size the preview service itself keeps to.
  EXPECT_EQ(f.preview->calls()[0].size_limit, 720u);
  ASSERT_TRUE(is_print_view(f.content()));
  const auto images = ui::find_all<ui::Image>(*f.content());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->label, "Preview of Travel itinerary.pdf");
}

TEST(DocumentPicking, APreviewServiceWithoutAPictureLeavesPrintingPossible) {
  Fixture f;
  f.start_with_snapshot();
  f.pick("/tmp/broken.pdf");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().preview_receiver.has_value(); }));
  EXPECT_TRUE(std::holds_alternative<app::PreviewUnavailable>(f.state().preview));
  EXPECT_TRUE(printtest::has_text(f.content(), "Preview unavailable"));
  // The submit control is looked up by its id, showing that printing stays offered when there is
  // no picture.
  EXPECT_NE(ui::find_control(*f.root->state().content, "orvane.print.submit"), nullptr);
}

TEST(DocumentPicking, APreviewWorkerThatCannotStartEndsAsUnavailable) {
  Fixture f;
  f.start_with_snapshot();
  // Spawn failure is on only around the pick and is turned off before pumping, so workers started
  // later can run.
  platform::set_worker_spawn_failure_for_tests(true);
  f.pick("/tmp/a.pdf");
  platform::set_worker_spawn_failure_for_tests(false);
  // Even a worker that never started first leaves the state loading; it turns unavailable only
  // once the pump delivers the failure like any other result.
  EXPECT_TRUE(std::holds_alternative<app::PreviewLoading>(f.state().preview));
  ASSERT_TRUE(f.pump_until([&] { return !f.state().preview_receiver.has_value(); }));
  EXPECT_TRUE(std::holds_alternative<app::PreviewUnavailable>(f.state().preview));
  EXPECT_TRUE(is_print_view(f.content()));
  EXPECT_TRUE(f.preview->calls().empty());
}

TEST(DocumentPicking, ASecondRequestWhileThePickerIsOpenChangesNothing) {
  Fixture f;
  f.start_with_snapshot();
  f.state().copies.set(5.0);
  f.state().two_sided.set(true);
  f.send(msg::PrintDocument{});
  // The first request resets copies to 1 and two-sided to off before the picker opens.
  EXPECT_EQ(f.state().copies.get(), 1.0);
  EXPECT_FALSE(f.state().two_sided.get());

  f.state().copies.set(4.0);
  f.state().two_sided.set(true);
  f.state().preview = app::PreviewLoading{};
  // Sent while the first picker is still open, so it must leave copies, two-sided and the preview
  // as they were set just above.
  f.send(msg::PrintDocument{});
  EXPECT_EQ(f.picker->requests.size(), 1u) << "no second picker";
  EXPECT_EQ(f.state().copies.get(), 4.0);
  EXPECT_TRUE(f.state().two_sided.get());
  EXPECT_TRUE(std::holds_alternative<app::PreviewLoading>(f.state().preview));
}

TEST(DocumentPicking, CancellingKeepsTheEarlierChoiceButNotItsPreviewOrOptions) {
  Fixture f;
  f.start_with_snapshot();
  f.pick("/docs/first.pdf");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().preview_receiver.has_value(); }));
  app::dispatch(f.state(), msg::ChoosePrinter{"office-laser__2"});
  f.state().copies.set(3.0);
  f.state().two_sided.set(true);

  f.send(msg::PrintDocument{});
  const ui::Widget* before = f.content();
  // Answering cancel is asynchronous; the pump below waits until the picker slot is emptied.
  f.picker->answer(platform::PickCancelled{});
  ASSERT_TRUE(f.pump_until([&] { return !f.state().document_picker.has_value(); }));

  EXPECT_EQ(f.content(), before) << "the view on screen stays";
  EXPECT_EQ(f.state().selected_document, "/docs/first.pdf");
  EXPECT_EQ(f.state().selected_printer, "office-laser__2");
  // The kept document's earlier preview is dropped to unavailable, and copies and two-sided go
  // back to their reset values.
  EXPECT_TRUE(std::holds_alternative<app::PreviewUnavailable>(f.state().preview));
  EXPECT_EQ(f.state().copies.get(), 1.0);
  EXPECT_FALSE(f.state().two_sided.get());
  EXPECT_FALSE(f.state().notice.has_value()) << "cancelling is not an error";
}

TEST(DocumentPicking, APickerFailureIsANoticeOnTheDashboard) {
  struct Case {
    std::string name;
    std::function<void(Fixture&)> fail;
  };
  // Four ways the picker can fail, two answered later through the pump and two that fail inside
  // the send itself.
  const Case cases[] = {
      {"failed",
       [](Fixture& f) {
         f.send(msg::PrintDocument{});
         f.picker->answer(platform::PickFailed{"portal crashed"});
         ASSERT_TRUE(f.pump_until([&] { return !f.state().document_picker.has_value(); }));
       }},
      {"vanished",
       [](Fixture& f) {
         f.send(msg::PrintDocument{});
         // Emptying the fake's open list makes the picker go away without ever answering.
         f.picker->open.clear();
         ASSERT_TRUE(f.pump_until([&] { return !f.state().document_picker.has_value(); }));
       }},
      {"refused to start",
       [](Fixture& f) {
         // No pump follows: a refusal to start must be handled within the send.
         f.picker->refuse = true;
         f.send(msg::PrintDocument{});
       }},
      {"no picker",
       [](Fixture& f) {
         // Removing the host's picker must likewise end in the notice straight away.
         f.state().services.host.picker.reset();
         f.send(msg::PrintDocument{});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.start_with_snapshot();
    // A document and a non-default printer are chosen first so the checks show that a failure
    // keeps both.
    f.pick("/docs/kept.pdf");
    app::dispatch(f.state(), msg::ChoosePrinter{"office-laser__2"});
    c.fail(f);
    EXPECT_FALSE(f.state().document_picker.has_value());
    EXPECT_EQ(f.state().notice, kPickerFailed);
    EXPECT_TRUE(is_dashboard(f.content()));
    EXPECT_TRUE(printtest::has_text(f.content(), kPickerFailed.title));
    EXPECT_EQ(f.state().selected_document, "/docs/kept.pdf");
    EXPECT_EQ(f.state().selected_printer, "office-laser__2");
    // With the picker gone, idle polling is no longer needed.
    EXPECT_FALSE(f.root->needs_idle_sync());
  }
}

TEST(DocumentPicking, PreselectionPrefersTheDefaultThenTheFirstQueue) {
  // Builds a snapshot whose only content is the given printer list result; jobs and scanners are
  // empty.
  auto snapshot_of = [](devices::ListResult<devices::PrinterQueue> printers) {
    return std::optional<app::Snapshot>(app::Snapshot{
        std::move(printers), std::vector<devices::PrintJob>{}, std::vector<devices::Scanner>{}});
  };
  using Queues = std::vector<devices::PrinterQueue>;
  struct Case {
    std::string name;
    std::optional<app::Snapshot> snapshot;
    std::optional<std::string> chosen;
  };
  // The first queue marked default wins even when another default follows it; with no default the
  // first queue is taken; an empty list, a failed list or no snapshot gives no printer.
  const Case cases[] = {
      {"default second", snapshot_of(Queues{printer("A"), printer("B", true)}), "B"},
      {"two defaults", snapshot_of(Queues{printer("A"), printer("B", true), printer("C", true)}),
       "B"},
      {"no default", snapshot_of(Queues{printer("A"), printer("B")}), "A"},
      {"empty list", snapshot_of(Queues{}), std::nullopt},
      {"failed list", snapshot_of(platform::err("no cups")), std::nullopt},
      {"no snapshot", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printing::preselected_printer(c.snapshot), c.chosen);
  }
}

TEST(DocumentPicking, PickingBeforeTheFirstSnapshotStoresTheDocumentOnly) {
  Fixture f;
  // Holding the service keeps the first snapshot from arriving, so the pick happens while the
  // loading view is shown.
  f.service->hold();
  f.start();
  const ui::Widget* loading = f.content();
  f.pick("/docs/early.pdf");
  EXPECT_EQ(f.state().selected_document, "/docs/early.pdf");
  // Without a snapshot there is no queue list to preselect from.
  EXPECT_FALSE(f.state().selected_printer.has_value());
  EXPECT_EQ(f.content(), loading) << "the print view needs the snapshot";
  ASSERT_TRUE(f.pump_until([&] { return !f.state().preview_receiver.has_value(); }));
  EXPECT_TRUE(std::holds_alternative<app::PreviewReady>(f.state().preview));
  EXPECT_EQ(f.content(), loading) << "a preview result does not bring the print view either";
  f.service->release();
  // Once the snapshot arrives the dashboard is shown, not the print view, even though a document
  // is stored.
  ASSERT_TRUE(f.pump_until([&] { return f.root->state().snapshot.has_value(); }));
  EXPECT_TRUE(is_dashboard(f.content()));
}

TEST(DocumentPicking, ASecondDocumentRedoesTheChoiceAndDropsTheFirstPreview) {
  Fixture f;
  f.start_with_snapshot();
  f.preview->hold();
  f.pick("/docs/first.pdf");
  // Waiting for the first call makes sure the first preview is already in flight before the second
  // pick.
  ASSERT_TRUE(f.preview->wait_for_calls(1));

  // The default changed in between.
  f.state().snapshot->printers = std::vector<devices::PrinterQueue>{printer("Den", true)};
  f.pick("/docs/second-document.pdf");
  EXPECT_EQ(f.state().selected_printer, "Den");
  ASSERT_TRUE(f.preview->wait_for_calls(2));
  f.preview->release();
  ASSERT_TRUE(f.pump_until([&] { return !f.state().preview_receiver.has_value(); }));
  const auto* ready = std::get_if<app::PreviewReady>(&f.state().preview);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->width, std::string("/docs/second-document.pdf").size());
  // Extra pumping gives the first document's held preview time to arrive; it must be discarded.
  f.pump_for(std::chrono::milliseconds(30));
  ready = std::get_if<app::PreviewReady>(&f.state().preview);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->width, std::string("/docs/second-document.pdf").size())
      << "the first document's late preview is never shown";
}

TEST(DocumentPicking, GoingBackWhileThePreviewLoadsKeepsTheViewTheUserChose) {
  Fixture f;
  f.start_with_snapshot();
  f.preview->hold();
  f.pick("/docs/Report.pdf");
  // Returning to the dashboard while the preview is still held.
  app::dispatch(f.state(), msg::ReturnToDashboard{});
  ASSERT_TRUE(is_dashboard(f.content()));
  f.preview->release();
  ASSERT_TRUE(f.pump_until([&] { return !f.state().preview_receiver.has_value(); }));
  // The late preview updates the state, not the screen.
  EXPECT_TRUE(is_dashboard(f.content()));
  EXPECT_EQ(f.state().selected_document, "/docs/Report.pdf");
  EXPECT_EQ(f.state().selected_printer, "Studio_printer");
  EXPECT_TRUE(std::holds_alternative<app::PreviewReady>(f.state().preview));
}

}  // namespace
