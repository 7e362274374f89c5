/*
 * Tests app::dispatch through Fixture against the in-memory service. It covers navigation with and
 * without a snapshot, operations that run on named workers and end with a notice followed by a
 * refresh, the wording of refusals, which of several notices and refreshes wins, a refresh that
 * cannot start, late discovery results, and how leaving the scan view ends a page review. Each
 * test builds its own Fixture. pump_until drives root updates until a condition holds, and the
 * platform worker hooks record worker starts or make them fail.
 */
#include <functional>

#include <gtest/gtest.h>

#include "app/dispatch.hpp"
#include "app_fixture.hpp"
#include "platform/worker.hpp"

namespace {

using apptest::Fixture;
using apptest::view_name;
namespace msg = app::msg;

// The loading view and idle sync last only while the first refresh is pending. That refresh makes
// exactly three service calls, in the order queues, jobs, scanners.
TEST(Dispatch, LiveStartShowsLoadingThenTheDashboard) {
  Fixture f;
  f.start();
  EXPECT_EQ(view_name(f.content()), "loading");
  EXPECT_TRUE(f.root->needs_idle_sync());
  ASSERT_TRUE(f.pump_until([&] { return f.root->state().snapshot.has_value(); }));
  EXPECT_EQ(view_name(f.content()), "dashboard");
  EXPECT_FALSE(f.root->needs_idle_sync());
  EXPECT_EQ(f.service->calls(), (std::vector<std::string>{"queues", "jobs", "scanners"}));
}

// hold() keeps the service from answering, so no snapshot ever arrives. Each view that needs one
// must leave the very same loading widget in place, compared by pointer.
TEST(Dispatch, ViewsThatNeedTheSnapshotWaitForIt) {
  Fixture f;
  f.service->hold();
  f.start();
  const ui::Widget* loading = f.content();
  for (app::Message m :
       {app::Message{msg::OpenQueue{}}, app::Message{msg::OpenHistory{}},
        app::Message{msg::OpenDiagnostics{}}, app::Message{msg::OpenPrinter{"Studio_printer"}}}) {
    app::dispatch(f.state(), std::move(m));
    EXPECT_EQ(f.content(), loading);
  }
  app::dispatch(f.state(), msg::ReturnToDashboard{});
  EXPECT_EQ(view_name(f.content()), "first-printer");
  f.service->release();
}

// All cases run on one fixture, in order, each starting from the view the previous case left. The
// last case also sets cancel_candidate and shows the confirmation.
TEST(Dispatch, NavigationWithASnapshot) {
  Fixture f;
  f.start_with_snapshot();
  struct Case {
    app::Message message;
    std::string view;
  };
  const Case cases[] = {
      {msg::OpenQueue{}, "queue"},
      {msg::OpenHistory{}, "history"},
      {msg::OpenDiagnostics{}, "diagnostics"},
      {msg::OpenPrinter{"office-laser__2"}, "printer"},
      {msg::ReturnToDashboard{}, "dashboard"},
      {msg::AskCancelJob{"Studio_printer-42"}, "queue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    app::dispatch(f.state(), c.message);
    EXPECT_EQ(view_name(f.content()), c.view);
  }
  EXPECT_EQ(f.state().cancel_candidate, "Studio_printer-42");
  EXPECT_TRUE(apptest::has_text(f.content(), "Cancel this document?"));

  const ui::Widget* before = f.content();
  // An unknown queue name must keep the exact same widget, not just the same kind of view.
  app::dispatch(f.state(), msg::OpenPrinter{"No_such_printer"});
  EXPECT_EQ(f.content(), before) << "an unknown queue leaves the view as it was";
}

// One operation under test: its message, the call expected in the service log, the worker name,
// and the notice expected on success and on failure.
struct OperationCase {
  std::string name;
  app::Message message;
  std::string call;
  std::string thread;
  app::Notice success;
  app::Notice failure;
};

TEST(Dispatch, OperationsRunOnNamedWorkersAndEndWithTheirNoticeOnTheDashboard) {
  const std::string check = "Nothing changed. Check the printer connection and try again.";
  const OperationCase cases[] = {
      {"pause",
       msg::SetPrinterEnabled{"office-laser__2", false},
       "set_enabled office-laser__2 false",
       "qiro-toggle-printer",
       {"Printer paused", "Documents will wait until you resume it.", true},
       {"Could not pause printer", check, false}},
      {"resume",
       msg::SetPrinterEnabled{"Studio_printer", true},
       "set_enabled Studio_printer true",
       "qiro-toggle-printer",
       {"Printer resumed", "Waiting documents can print now.", true},
       {"Could not resume printer", check, false}},
      {"default",
       msg::SetDefaultPrinter{"office-laser__2"},
       "set_default office-laser__2",
       "qiro-default-printer",
       {"Preferred printer changed",
        "New documents will use office laser 2 unless you choose another printer.", true},
       {"Could not change the preferred printer",
        "office laser 2 is still available; try again in a moment.", false}},
      {"cancel",
       msg::CancelJob{"Studio_printer-42"},
       "cancel_job Studio_printer-42",
       "qiro-cancel-print-job",
       {"Document canceled", "It was removed from the printer.", true},
       {"Could not cancel document", "The document may still print. Check the queue and try again.",
        false}},
      {"retry",
       msg::RetryJob{"Studio_printer-41"},
       "retry_job Studio_printer-41",
       "qiro-retry-print-job",
       {"Document sent again", "It is back in the print queue.", true},
       {"Could not try again", "Check the printer, then try again.", false}},
      {"add",
       msg::AddPrinter{{"ipp://127.0.0.1:8631/ipp/print", "Studio_printer", "Upstairs"}},
       "add_driverless ipp://127.0.0.1:8631/ipp/print Studio_printer",
       "qiro-add-printer",
       {"Printer added", "Studio printer is ready for your apps.", true},
       {"Could not add printer",
        "Check that Studio printer is awake and connected, then try again.", false}},
  };
  // Each case runs twice, each time in a fresh fixture. The failure key is the call up to its
  // first space: "set_enabled office-laser__2 false" gives "set_enabled".
  for (const bool fail : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (fail ? " failing" : ""));
      Fixture f;
      f.start_with_snapshot();
      const std::string key = c.call.substr(0, c.call.find(' '));
      if (fail) f.service->fail(key, "ipp: client-error-not-found");
      // Opening the queue first makes "queue" the view that must survive until the refresh.
      // Clearing the worker record drops the startup refresh's worker, so only the operation's
      // worker is listed.
      app::dispatch(f.state(), msg::OpenQueue{});
      platform::clear_started_workers();
      app::dispatch(f.state(), c.message);
      EXPECT_EQ(view_name(f.content()), "queue") << "the view stays until the refresh";
      EXPECT_EQ(platform::started_workers(), std::vector<std::string>{c.thread});
      ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
      // The expected failure detail is the fixed wording from the table, so the service's "ipp:
      // client-error-not-found" text never reaches the notice.
      EXPECT_EQ(*f.state().notice, fail ? c.failure : c.success);
      EXPECT_TRUE(f.state().refresh_receiver.has_value()) << "a refresh follows every operation";
      ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
      EXPECT_EQ(view_name(f.content()), "dashboard");
      EXPECT_TRUE(apptest::has_text(f.content(), (fail ? c.failure : c.success).title));
      // Index 3 is the fourth call, because the startup refresh made the first three: queues,
      // jobs, scanners.
      EXPECT_EQ(f.service->calls().at(3), c.call);
    }
  }
}

// A refusal must give rights wording instead of the connection advice: kNotAllowedDetail for
// printer operations, and wording about whoever sent the document for job operations. On a
// mismatch the actual detail is printed.
TEST(Dispatch, ARefusalSaysRightsAreMissingNeverTheConnectionAdvice) {
  const std::string admin = app::kNotAllowedDetail;
  const std::string owner_cancel =
      "Only whoever sent this document, or an administrator, can cancel it. It may still print.";
  const std::string owner_retry =
      "Only whoever sent this document, or an administrator, can send it again.";
  const struct {
    std::string key;
    app::Message message;
    app::Notice refused;
  } cases[] = {
      {"set_enabled",
       msg::SetPrinterEnabled{"Studio_printer", false},
       {"Could not pause printer", admin, false}},
      {"set_enabled",
       msg::SetPrinterEnabled{"Studio_printer", true},
       {"Could not resume printer", admin, false}},
      {"set_default",
       msg::SetDefaultPrinter{"Studio_printer"},
       {"Could not change the preferred printer", admin, false}},
      {"add_driverless",
       msg::AddPrinter{{"ipp://127.0.0.1:8631/ipp/print", "Studio_printer", "Upstairs"}},
       {"Could not add printer", admin, false}},
      {"cancel_job",
       msg::CancelJob{"Studio_printer-42"},
       {"Could not cancel document", owner_cancel, false}},
      {"retry_job",
       msg::RetryJob{"Studio_printer-41"},
       {"Could not try again", owner_retry, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused.title);
    Fixture f;
    f.start_with_snapshot();
    f.service->refuse(c.key);
    app::dispatch(f.state(), c.message);
    ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
    EXPECT_EQ(*f.state().notice, c.refused) << f.state().notice->detail;
  }
}

// With the preference set for this user only, the success detail changes. It still names the queue
// as "office laser 2".
TEST(Dispatch, APreferredPrinterForThisUserOnlySaysSo) {
  Fixture f;
  f.start_with_snapshot();
  f.service->preferred_scope = devices::PreferredScope::ThisUser;
  app::dispatch(f.state(), msg::SetDefaultPrinter{"office-laser__2"});
  ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
  EXPECT_EQ(*f.state().notice,
            (app::Notice{"Preferred printer changed",
                         "New documents from your account will use office laser 2. Changing it "
                         "for everyone on this computer needs an administrator.",
                         true}));
}

// cancel_candidate survives leaving and reopening the queue. CancelJob clears it as soon as it is
// dispatched, before its worker finishes.
TEST(Dispatch, CancelClearsTheConfirmationFirst) {
  Fixture f;
  f.start_with_snapshot();
  app::dispatch(f.state(), msg::AskCancelJob{"Studio_printer-42"});
  app::dispatch(f.state(), msg::ReturnToDashboard{});
  app::dispatch(f.state(), msg::OpenQueue{});
  EXPECT_EQ(f.state().cancel_candidate, "Studio_printer-42") << "survives navigation";
  app::dispatch(f.state(), msg::CancelJob{"Studio_printer-42"});
  EXPECT_FALSE(f.state().cancel_candidate.has_value());
}

// Each OperationFinished starts its own refresh; the second one replaces the first's receiver, and
// its notice is the one kept.
TEST(Dispatch, TheLastNoticeToArriveWinsAndOnlyTheLastRefreshCounts) {
  Fixture f;
  f.start_with_snapshot();
  app::dispatch(f.state(), msg::OperationFinished{{"First", "one", true}});
  app::dispatch(f.state(), msg::OperationFinished{{"Second", "two", false}});
  ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
  EXPECT_EQ(f.state().notice, (app::Notice{"Second", "two", false}));
  // The abandoned first refresh finishes too, but nothing of it is applied.
  ASSERT_TRUE(f.service->wait_for_calls(9));
  EXPECT_FALSE(f.update());
  EXPECT_EQ(apptest::view_name(f.content()), "dashboard");
}

TEST(Dispatch, RefreshClearsTheNoticeAndShowsLoading) {
  Fixture f;
  f.start_with_snapshot();
  f.state().notice = app::Notice{"Printer paused", "x", true};
  // Refresh drops any notice and shows loading until the new snapshot arrives.
  app::dispatch(f.state(), msg::Refresh{});
  EXPECT_FALSE(f.state().notice.has_value());
  EXPECT_EQ(view_name(f.content()), "loading");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
  EXPECT_EQ(view_name(f.content()), "dashboard");
}

TEST(Dispatch, ARefreshThatCannotStartLeavesTheLoadingView) {
  Fixture f;
  // Worker starts fail only while start() runs. With no receiver, the loading view stays, no idle
  // sync is requested and update() has nothing to apply.
  platform::set_worker_spawn_failure_for_tests(true);
  f.start();
  platform::set_worker_spawn_failure_for_tests(false);
  EXPECT_FALSE(f.state().refresh_receiver.has_value());
  EXPECT_EQ(view_name(f.content()), "loading");
  EXPECT_FALSE(f.root->needs_idle_sync());
  EXPECT_FALSE(f.update());
}

TEST(Dispatch, DiscoveryShowsSearchingThenItsResultWhereverTheUserIs) {
  Fixture f;
  f.start_with_snapshot();
  f.service->discovered = {{"ipp://printer.local/ipp/print", "Office laser", std::nullopt}};
  // hold() keeps the search pending while the user goes back to the dashboard. On release, the
  // result replaces whatever view is shown with the add-printer view.
  f.service->hold();
  app::dispatch(f.state(), msg::DiscoverPrinters{});
  EXPECT_EQ(view_name(f.content()), "add-printer");
  app::dispatch(f.state(), msg::ReturnToDashboard{});
  EXPECT_EQ(view_name(f.content()), "dashboard");
  f.service->release();
  ASSERT_TRUE(f.pump_until([&] { return view_name(f.content()) == "add-printer"; }));
  EXPECT_TRUE(apptest::has_text(f.content(), "Office laser"));
}

// A 4 by 4 page whose pixel buffer is width × height × 4 bytes, all 255, with an empty encoded
// image.
app::ScannedPage small_page() {
  app::ScannedPage page;
  page.pixels = std::make_shared<const std::vector<std::uint8_t>>(4 * 4 * 4, 255);
  page.encoded_image = std::make_shared<const std::vector<std::uint8_t>>();
  page.width = 4;
  page.height = 4;
  page.language_name = "English";
  return page;
}

// With current_page_view set, an operation's notice appears inside the scan view, and no refresh
// is started.
TEST(Dispatch, AnOperationWhileAPageIsUnderReviewStaysInTheScanView) {
  Fixture f;
  f.start_with_snapshot();
  const app::ScannedPage page = small_page();
  f.state().scanned_pages = {page};
  f.state().current_page_view = page;
  app::dispatch(f.state(), msg::OperationFinished{{"Saved", "ok", true}});
  EXPECT_FALSE(f.state().refresh_receiver.has_value());
  EXPECT_EQ(view_name(f.content()), "scan");
  EXPECT_TRUE(apptest::has_text(f.content(), "Saved"));
}

// Once another view replaces the scan view, no page is under review any
// more: a later operation must refresh and end on the dashboard instead of
// jumping back into the scan view.
TEST(Dispatch, LeavingTheScanViewEndsTheReviewOfItsPage) {
  struct Case {
    std::string name;
    std::function<void(Fixture&)> leave;
    std::string view;
  };
  // Each case leaves the scan view a different way. Every one must clear current_page_view, so
  // that a later operation refreshes and ends on the dashboard while the scanned pages themselves
  // are kept.
  const Case cases[] = {
      {"refresh result",
       [](Fixture& f) {
         app::start_refresh(f.state());
         ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
       },
       "dashboard"},
      {"discovery result",
       [](Fixture& f) {
         app::dispatch(f.state(),
                       msg::DiscoveryFinished{std::vector<devices::DiscoveredPrinter>{}});
       },
       "add-printer"},
      {"refresh", [](Fixture& f) { app::dispatch(f.state(), msg::Refresh{}); }, "loading"},
      {"open queue", [](Fixture& f) { app::dispatch(f.state(), msg::OpenQueue{}); }, "queue"},
      {"open history", [](Fixture& f) { app::dispatch(f.state(), msg::OpenHistory{}); }, "history"},
      {"open diagnostics", [](Fixture& f) { app::dispatch(f.state(), msg::OpenDiagnostics{}); },
       "diagnostics"},
      {"open printer",
       [](Fixture& f) { app::dispatch(f.state(), msg::OpenPrinter{"Studio_printer"}); }, "printer"},
      {"ask to cancel",
       [](Fixture& f) { app::dispatch(f.state(), msg::AskCancelJob{"Studio_printer-42"}); },
       "queue"},
      {"outside navigation",
       [](Fixture& f) {
         // A navigation that arrives through resource_operation rather than dispatch must end the
         // review just the same.
         EXPECT_EQ(f.root->resource_operation(2, "orvane.operation", "\"history\""),
                   ui::OperationOutcome::handled());
       },
       "history"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.start_with_snapshot();
    const app::ScannedPage page = small_page();
    f.state().scanned_pages = {page};
    f.state().current_page_view = page;
    app::dispatch(f.state(), msg::OperationFinished{{"Saved", "ok", true}});
    ASSERT_EQ(view_name(f.content()), "scan");
    c.leave(f);
    EXPECT_EQ(view_name(f.content()), c.view);
    EXPECT_FALSE(f.state().current_page_view.has_value());
    // Waits out any refresh the leaving step started. With none pending, the condition holds at
    // once.
    ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));

    // Without a page under review, this operation starts a refresh instead of returning to the
    // scan view.
    app::dispatch(f.state(), msg::OperationFinished{{"Printer paused", "later", true}});
    EXPECT_TRUE(f.state().refresh_receiver.has_value()) << "the operation refreshes";
    EXPECT_NE(view_name(f.content()), "scan");
    ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
    EXPECT_EQ(view_name(f.content()), "dashboard");
    EXPECT_EQ(f.state().scanned_pages.size(), 1U) << "the scanned pages themselves stay";
  }
}

}  // namespace
