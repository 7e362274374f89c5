/*
 * Drives the scan view through a test fixture that dispatches messages, presses controls by id,
 * and reads back application state and shown text, backed by an in-memory scan service that can
 * hold, release or fail calls. Capture runs on a worker, so tests that start a scan pump events
 * until the in-progress flag drops before checking results. The tests cover reopening the view
 * while pages are unsaved, confirming a discard, picking a scanner, the settings sent to the
 * service, and each way a capture can fail while earlier pages are kept.
 */
#include <gtest/gtest.h>

#include "platform/worker.hpp"
#include "png_header.hpp"
#include "scan/capture.hpp"
#include "scan_fixture.hpp"

namespace scan {
namespace {

using scantest::Fixture;

// Opening the view selects the first listed scanner. Reopening it during review keeps the unsaved
// pages and the capture settings, but clears the review copy and any notice.
TEST(OpenScan, SelectsTheFirstScannerAndKeepsUnsavedPages) {
  Fixture f;
  f.open_scan();
  EXPECT_EQ(f.state().selected_scanner, "scanner0");
  EXPECT_TRUE(f.shows("Selected: Studio scanner"));
  EXPECT_TRUE(f.has_control("orvane.scan.start"));
  EXPECT_TRUE(f.shows("No pages captured yet"));
  EXPECT_FALSE(f.has_control("orvane.scan.discard"));
  f.scan_page();
  const app::ScannedPage page = f.state().scanned_pages[0];
  // A notice and non-default settings are seeded here so the checks after the reopen can tell
  // which of them are reset and which survive.
  f.state().notice = app::Notice{"old", "notice", true};
  f.state().resolution_choice.set(2);
  f.state().crop_selection.set({0.1, 0.1, 0.9, 0.9});

  // Opened again while the page is under review: the page is not saved
  // anywhere, so it stays and the next scan is added to it.
  f.dispatch(app::msg::OpenScan{});
  // No longer under review, it keeps its file and gives up its pixels.
  app::ScannedPage at_rest = page;
  // The expected page is the reviewed one with its decoded pixels dropped. Its encoded file and
  // every other field must match unchanged.
  at_rest.pixels.reset();
  EXPECT_EQ(f.state().scanned_pages, std::vector<app::ScannedPage>{at_rest});
  EXPECT_FALSE(f.state().current_page_view);
  EXPECT_FALSE(f.state().notice);
  EXPECT_TRUE(f.shows("1 pages captured — new scans will be added"));
  // The settings outlive the document.
  EXPECT_EQ(f.state().resolution_choice.get(), 2u);
  EXPECT_EQ(f.state().crop_selection.get(), (app::CropSelection{0.1, 0.1, 0.9, 0.9}));
  f.scan_page();
  EXPECT_EQ(f.state().scanned_pages.size(), 2u);
  EXPECT_TRUE(f.shows("Page 2 of 2"));

  // The dashboard tells of the waiting pages; its ways into the scan view
  // keep them too.
  f.press("orvane.scan.done");
  EXPECT_TRUE(f.shows("2 scanned pages are not saved yet"));
  // Both dashboard entries must reopen the view with the two pages intact. Cancel goes back to the
  // dashboard before the next entry is tried.
  for (const char* entry : {"orvane.scan.unsaved", "orvane.scan.open"}) {
    SCOPED_TRACE(entry);
    f.press(entry);
    EXPECT_EQ(f.state().scanned_pages.size(), 2u);
    EXPECT_TRUE(f.shows("2 pages captured — new scans will be added"));
    f.press("orvane.scan.cancel");
  }
}

// A discard needs its confirmation question asked first. The keep answer leaves the document as it
// was, and a question left open is dropped when the view is reopened.
TEST(DiscardDocument, OnlyAfterConfirmation) {
  Fixture f;
  f.open_scan();
  f.scan_page();
  // Scan-again after each page leaves review, so the next capture is appended as another page.
  f.press("orvane.scan.again");
  f.scan_page();
  f.press("orvane.scan.again");
  // Without the question first, a discard does nothing.
  f.dispatch(app::msg::DiscardScannedDocument{});
  // A bare discard message with no open question is ignored, so both pages remain.
  EXPECT_EQ(f.state().scanned_pages.size(), 2u);

  f.press("orvane.scan.discard");
  EXPECT_TRUE(
      f.shows("Discard the 2 scanned pages? They have not been saved and cannot be brought back."));
  // While the question is shown, its answers take the place of the discard button.
  EXPECT_FALSE(f.has_control("orvane.scan.discard"));
  f.press("orvane.scan.discard.keep");
  EXPECT_EQ(f.state().scanned_pages.size(), 2u);
  EXPECT_TRUE(f.has_control("orvane.scan.discard"));

  f.press("orvane.scan.discard");
  f.press("orvane.scan.discard.confirm");
  EXPECT_TRUE(f.state().scanned_pages.empty());
  // After a confirmed discard the index is back at 0, so the next capture starts a fresh document
  // at its first page.
  EXPECT_EQ(f.state().current_page_index, 0u);
  EXPECT_TRUE(f.shows("No pages captured yet"));
  EXPECT_TRUE(f.shows("Scanned pages discarded"));
  // A question left open does not carry over to the next document.
  f.scan_page();
  f.press("orvane.scan.again");
  f.press("orvane.scan.discard");
  // Reopening with the question still open must bring back the plain discard button, not the
  // confirmation.
  f.dispatch(app::msg::OpenScan{});
  EXPECT_TRUE(f.has_control("orvane.scan.discard"));
  EXPECT_FALSE(f.has_control("orvane.scan.discard.confirm"));
  f.press("orvane.scan.cancel");
  EXPECT_TRUE(f.shows("1 scanned page is not saved yet"));
}
// A failed scanner listing and an empty one end the same way: no scanner is selected and there is
// no start control. Cancel is still offered so the view can be left.
TEST(OpenScan, NoScannerWhenTheListFailedOrIsEmpty) {
  for (bool failed : {true, false}) {
    Fixture f;
    if (failed) {
      f.service->fail("scanners");
    } else {
      f.service->scanner_list.clear();
    }
    f.open_scan();
    EXPECT_EQ(f.state().selected_scanner, std::nullopt);
    EXPECT_FALSE(f.has_control("orvane.scan.start"));
    EXPECT_TRUE(f.has_control("orvane.scan.cancel"));
  }
}

// Each choice made in the view must reach the service call. The language choice must also reach
// the captured page and the text shown for it.
TEST(StartScan, SendsTheChosenSettingsToTheService) {
  Fixture f;
  f.open_scan();
  f.press("orvane.scan.device");  // "Selected: Studio scanner" again: still scanner0
  ASSERT_TRUE(ui::select(f.view(), "orvane.scan.resolution", 2));
  ASSERT_TRUE(ui::select(f.view(), "orvane.scan.color", 2));
  ASSERT_TRUE(ui::select(f.view(), "orvane.scan.source", 1));
  ASSERT_TRUE(ui::select(f.view(), "orvane.scan.language", 3));
  // Holding the service keeps the capture pending, so the in-progress screen and its worker can be
  // checked before the result arrives.
  f.service->hold();
  // The worker log is cleared so that only the worker started by this press is recorded.
  platform::clear_started_workers();
  f.press("orvane.scan.start");
  EXPECT_TRUE(f.state().scan_in_progress);
  EXPECT_TRUE(f.shows("Scanning page…"));
  EXPECT_FALSE(f.has_control("orvane.scan.start"));
  EXPECT_EQ(platform::started_workers(), (std::vector<std::string>{"qiro-scan-document"}));
  f.service->release();
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
  // The call record lists the scanner id followed by values derived from the four selected
  // settings, which fixes that mapping for these indices.
  EXPECT_EQ(f.service->calls().back(), "scan_page scanner0 600 2 1");
  ASSERT_EQ(f.state().scanned_pages.size(), 1u);
  // The language name is stored on the page itself, not read from the current setting.
  EXPECT_EQ(f.state().scanned_pages[0].language_name, "Spanish");
  EXPECT_TRUE(f.shows("Reading text as Spanish"));
}

TEST(StartScan, UsesTheScannerPickedInTheView) {
  Fixture f;
  f.open_scan();
  const auto buttons = ui::find_all<ui::Button>(f.view());
  for (const ui::Button* button : buttons) {
    if (button->label == "Office scanner") button->activate();
  }
  // Activating the button only takes effect once the root update runs, so the update must succeed
  // before the selection can show.
  ASSERT_TRUE(f.root->update(f.context));
  EXPECT_TRUE(f.shows("Selected: Office scanner"));
  f.scan_page();
  EXPECT_EQ(f.service->calls().back(), "scan_page scanner1 300 0 0");
}

// The start message is sent directly because the start button is absent. It must change nothing:
// the content widget is the same object, so the view was not even rebuilt, and no worker starts.
TEST(StartScan, IgnoredWithoutAScanner) {
  Fixture f;
  f.service->scanner_list.clear();
  f.open_scan();
  const ui::Widget* before = f.state().content.get();
  platform::clear_started_workers();
  f.dispatch(app::msg::StartScan{});
  EXPECT_FALSE(f.state().scan_in_progress);
  EXPECT_EQ(f.state().content.get(), before);
  EXPECT_TRUE(platform::started_workers().empty());
}

// A good capture keeps the scanner's bytes unchanged as the page's encoded image and stores the
// decoded 40 by 30 pixels beside them. The new page is shown for review with no recognition
// pending or stale.
TEST(Capture, KeepsTheScannerBytesAndDecodesThePixels) {
  Fixture f;
  f.open_scan();
  f.scan_page();
  const app::ScannedPage& page = f.state().scanned_pages[0];
  EXPECT_EQ(*page.encoded_image, f.service->scanned_image);
  EXPECT_EQ(page.width, 40u);
  EXPECT_EQ(page.height, 30u);
  EXPECT_EQ(*page.pixels, scantest::numbered_image(40, 30).pixels);
  EXPECT_FALSE(page.recognition_stale);
  EXPECT_FALSE(page.recognition_running);
  EXPECT_EQ(f.state().current_page_view, page);
  EXPECT_TRUE(f.shows("Page 1 of 1"));
}

// Every failure yields the same generic notice, whether it comes from the service or from bytes
// that cannot become an image. The page captured earlier stays, and the start control returns for
// a retry.
TEST(Capture, FailuresBecomeOneNoticeAndLoseNothing) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool service_fails;
  };
  const Row rows[] = {
      {"service error", {}, true},
      {"undecodable", std::vector<std::uint8_t>(1000, 0x5A), false},
      {"zero-size header", scantest::png_with_header(0, 0), false},
      {"empty", {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.open_scan();
    f.scan_page();  // a good page first: it must survive the failure
    f.service->scanned_image = row.bytes;
    if (row.service_fails) f.service->fail("scan_page", "jammed");
    // Scan-another leaves review of the first page, so a successful capture here would have become
    // a second page.
    f.dispatch(app::msg::ScanAnotherPage{});
    f.press("orvane.scan.start");
    ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
    EXPECT_EQ(f.state().scanned_pages.size(), 1u);
    EXPECT_EQ(f.state().notice,
              (app::Notice{"Could not scan this page",
                           "Check that the scanner is connected and the paper is positioned, then "
                           "try again.",
                           false}));
    EXPECT_TRUE(f.shows("Could not scan this page"));
    EXPECT_TRUE(f.has_control("orvane.scan.start"));
  }
}

// A header claiming 30000 by 30000 pixels is refused as too large. Its notice asks for a lower
// quality instead of asking the user to check the connection.
TEST(Capture, APageTooLargeSaysSo) {
  Fixture f;
  f.open_scan();
  f.service->scanned_image = scantest::png_with_header(30000, 30000);
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
  EXPECT_EQ(f.state().notice,
            (app::Notice{"Could not scan this page",
                         "The page is too large to scan at this quality. Choose a lower quality, "
                         "then try again.",
                         false}));
}

// When the scan worker cannot be started, the scan ends at once with its own notice and the start
// control is back.
TEST(Capture, AWorkerThatCannotStartEndsTheScan) {
  Fixture f;
  f.open_scan();
  // Spawn failure is switched on only around this press and off again right away, so the later
  // scan in this test can start a worker.
  platform::set_worker_spawn_failure_for_tests(true);
  f.press("orvane.scan.start");
  platform::set_worker_spawn_failure_for_tests(false);
  EXPECT_FALSE(f.state().scan_in_progress);
  EXPECT_FALSE(f.shows("Scanning page…"));
  EXPECT_TRUE(f.has_control("orvane.scan.start"));
  EXPECT_EQ(
      f.state().notice,
      (app::Notice{"Could not scan this page",
                   "Orvane could not start the scan. Close some apps, then try again.", false}));
  EXPECT_TRUE(f.shows("Could not scan this page"));
  // Nothing is left waiting: the next press scans.
  f.scan_page();
}

// capture_page is called directly, without the fixture. A decoder failure is wrapped in a fixed
// prefix followed by the decoder's reason. A service error passes through as its own text.
TEST(Capture, DecoderReasonTravelsInTheMessage) {
  support::InMemoryService service;
  service.scanned_image = std::vector<std::uint8_t>(100, 1);
  auto outcome = capture_page(make_scan_request("scanner0", 0, 0, 0, 0, {}), service);
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.error().starts_with("scanner returned an invalid image: "))
      << outcome.error();
  service.fail("scan_page", "Document feeder jammed");
  outcome = capture_page(make_scan_request("scanner0", 0, 0, 0, 0, {}), service);
  EXPECT_EQ(outcome.error(), "Document feeder jammed");
}

// A result that arrives after a cancel is still added to the document. It neither reopens the scan
// view nor replaces whatever view is showing.
TEST(Capture, FinishingAfterCancelAddsThePageWithoutTakingOverTheView) {
  Fixture f;
  f.open_scan();
  f.service->hold();
  f.press("orvane.scan.start");
  f.press("orvane.scan.cancel");
  EXPECT_FALSE(f.state().scan_in_progress);
  EXPECT_FALSE(f.has_control("orvane.scan.cancel"));  // the dashboard
  f.service->release();
  // The in-progress flag already dropped at cancel, so the wait is for the page list to fill
  // instead.
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scanned_pages.empty(); }));
  EXPECT_FALSE(f.state().current_page_view);
  EXPECT_FALSE(f.shows("Scanned document"));
  EXPECT_TRUE(f.shows("1 scanned page is not saved yet"));
  // Nor over any other view: the page joins the document, the view stays.
  f.press("orvane.diagnostics.open");
  const ui::Widget* diagnostics = f.state().content.get();
  // The finish message carries a fresh capture made on this thread and is dispatched while
  // diagnostics is shown. The content widget must stay the same object.
  f.dispatch(app::msg::ScanFinished{
      capture_page(make_scan_request("scanner0", 0, 0, 0, 0, {}), *f.service)});
  EXPECT_EQ(f.state().scanned_pages.size(), 2u);
  EXPECT_EQ(f.state().content.get(), diagnostics);
  EXPECT_FALSE(f.state().current_page_view);
}

}  // namespace
}  // namespace scan
