// Staying current without a Refresh: changes reported by the service rebuild
// the view on screen with new lists, quietly, and worth-telling changes
// become desktop alerts once.

#include <gtest/gtest.h>

#include "app/dispatch.hpp"
#include "app_fixture.hpp"
#include "platform/worker.hpp"

namespace {

using apptest::Fixture;
using apptest::view_name;
namespace msg = app::msg;
using devices::JobState;

// Only the refresh flag is set and every other field keeps its default, so each change just asks
// for the lists to be read again.
devices::ChangeNotice changed() {
  devices::ChangeNotice notice;
  notice.refresh = true;
  return notice;
}

// Sends a change and waits for the quiet refresh it causes to be applied.
void change_and_wait(Fixture& f) {
  // Dispatch starts the quiet refresh at once, which the first assertion checks before any
  // pumping; the pump then runs updates until the result is applied and the flag is cleared.
  app::dispatch(f.state(), msg::ServiceChanged{changed()});
  ASSERT_TRUE(f.state().quiet_refresh_running);
  ASSERT_TRUE(f.pump_until([&] { return !f.state().quiet_refresh_running; }));
}

TEST(LiveUpdate, TheQueueIsRebuiltInPlaceWithItsNoticeAndNoLoadingView) {
  Fixture f;
  f.start_with_snapshot();
  app::dispatch(f.state(), msg::OpenQueue{});
  f.state().notice =
      app::Notice{"Printer paused", "Documents will wait until you resume it.", true};
  // Opening the queue again after the notice is set gives a queue view that shows it, so the later
  // check can tell whether the quiet rebuild kept the notice.
  app::dispatch(f.state(), msg::OpenQueue{});
  ASSERT_EQ(view_name(f.content()), "queue");
  ASSERT_FALSE(apptest::has_text(f.content(), "From elsewhere"));

  // A document sent from another program.
  auto sent = apptest::job("Studio_printer-43", JobState::Pending);
  sent.title = "From elsewhere";
  f.service->jobs_list.push_back(sent);
  // Cleared so the record of started workers holds only what this one change starts; the last
  // check expects exactly one, the quiet refresh worker.
  platform::clear_started_workers();
  app::dispatch(f.state(), msg::ServiceChanged{changed()});
  EXPECT_EQ(view_name(f.content()), "queue");  // no loading view meanwhile
  ASSERT_TRUE(f.pump_until([&] { return apptest::has_text(f.content(), "From elsewhere"); }));
  EXPECT_EQ(view_name(f.content()), "queue");
  EXPECT_TRUE(apptest::has_text(f.content(), "Printer paused"));
  EXPECT_EQ(platform::started_workers(), std::vector<std::string>{"qiro-quiet-refresh"});
}

TEST(LiveUpdate, ABurstOfChangesMakesAtMostTwoRefreshes) {
  Fixture f;
  f.start_with_snapshot();
  // While held, the fake service does not answer, so the first change's refresh keeps running and
  // the other four changes can only mark that another refresh is wanted.
  f.service->hold();
  const std::size_t before = f.service->calls().size();
  for (int i = 0; i < 5; ++i) app::dispatch(f.state(), msg::ServiceChanged{changed()});
  f.service->release();
  // Both flags must be clear: waiting on quiet_refresh_running alone could stop in the gap before
  // the second refresh that quiet_refresh_again asked for.
  ASSERT_TRUE(f.pump_until(
      [&] { return !f.state().quiet_refresh_running && !f.state().quiet_refresh_again; }));
  // One refresh under way, one more for what came during it: 2 x 3 lists.
  EXPECT_EQ(f.service->calls().size() - before, 6U);
}

TEST(LiveUpdate, ViewsNotBuiltFromTheSnapshotAreLeftAlone) {
  Fixture f;
  f.start_with_snapshot();
  // A 4 by 4 image at four bytes per pixel is 64 bytes, all 255; with pages present, finishing an
  // operation shows the scan view, which is not built from the snapshot.
  app::ScannedPage page;
  page.pixels = std::make_shared<const std::vector<std::uint8_t>>(4 * 4 * 4, 255);
  page.encoded_image = std::make_shared<const std::vector<std::uint8_t>>();
  page.width = 4;
  page.height = 4;
  page.language_name = "English";
  f.state().scanned_pages = {page};
  f.state().current_page_view = page;
  app::dispatch(f.state(), msg::OperationFinished{{"Saved", "ok", true}});
  ASSERT_EQ(view_name(f.content()), "scan");
  const ui::Widget* before = f.content();

  // The fixture starts with two printers, so after this one the kept snapshot holds three.
  f.service->printers.push_back(apptest::printer("Hallway_printer"));
  change_and_wait(f);
  EXPECT_EQ(f.content(), before);  // the very same tree
  EXPECT_EQ(f.state().current_page_view, page);
  // The new lists are kept for when the user goes back.
  ASSERT_TRUE(f.state().snapshot->printers.ok());
  EXPECT_EQ(f.state().snapshot->printers->size(), 3U);
}

TEST(LiveUpdate, APrinterViewFollowsItsPrinterAndLeavesWhenItIsGone) {
  Fixture f;
  f.start_with_snapshot();
  app::dispatch(f.state(), msg::OpenPrinter{"office-laser__2"});
  ASSERT_EQ(view_name(f.content()), "printer");

  ASSERT_TRUE(apptest::has_text(f.content(), "Ready"));
  // Index 1 is the printer opened above by its name; making it unreachable must change the open
  // view's text without leaving the view.
  f.service->printers[1].state = devices::PrinterState::Unreachable;
  change_and_wait(f);
  EXPECT_EQ(view_name(f.content()), "printer");
  EXPECT_TRUE(apptest::has_text(f.content(), "Cannot reach this printer"));

  // Removing the last entry removes that printer, and the view falls back to the dashboard.
  f.service->printers.pop_back();
  change_and_wait(f);
  EXPECT_EQ(view_name(f.content()), "dashboard");
}

TEST(LiveUpdate, AlertsAreTakenOnceAndNotForWhatTheUserDid) {
  Fixture f;
  f.start_with_snapshot();
  EXPECT_TRUE(f.root->take_desktop_alerts().empty());  // nothing from the start

  // One printer gains a state reason and the first document completes in the same change; both
  // come out of one take, the printer alert first, each with the target that opening it would use.
  f.service->printers[0].state_reasons = {"media-empty-report"};
  f.service->jobs_list[0].state = JobState::Completed;
  change_and_wait(f);
  const auto alerts = f.root->take_desktop_alerts();
  ASSERT_EQ(alerts.size(), 2U);
  EXPECT_EQ(alerts[0].summary, "Studio printer needs attention");
  EXPECT_EQ(alerts[0].body, "Add paper to continue.");
  EXPECT_EQ(alerts[0].target, "printer:Studio_printer");
  EXPECT_EQ(alerts[1].summary, "Document printed");
  EXPECT_EQ(alerts[1].body, "Report.pdf was printed on Studio printer.");
  EXPECT_EQ(alerts[1].target, "history");

  // A further change with the lists unchanged must yield nothing, so the earlier take must have
  // emptied what was pending.
  change_and_wait(f);
  EXPECT_TRUE(f.root->take_desktop_alerts().empty());  // told once

  // Pausing from the window: the user sees it there already.
  app::dispatch(f.state(), msg::SetPrinterEnabled{"office-laser__2", false});
  // Waits until the pause has shown its notice and the refresh it started has finished, before the
  // service's state is made to match the pause.
  ASSERT_TRUE(f.pump_until(
      [&] { return f.state().notice.has_value() && !f.state().refresh_receiver.has_value(); }));
  f.service->printers[1].state = devices::PrinterState::Stopped;
  change_and_wait(f);
  EXPECT_TRUE(f.root->take_desktop_alerts().empty());
}

TEST(LiveUpdate, ANotificationOpensTheViewItNames) {
  Fixture f;
  f.start_with_snapshot();
  const std::pair<const char*, const char*> cases[] = {
      {"queue", "queue"},
      {"history", "history"},
      {"printer:Studio_printer", "printer"},
      {"something else", "dashboard"},
  };
  // All cases share one fixture, so each target is opened from the view the previous case left; a
  // target naming no known view falls back to the dashboard.
  for (const auto& [target, view] : cases) {
    f.root->open_target(target);
    EXPECT_TRUE(f.pump_until([&] { return view_name(f.content()) == view; })) << target;
  }
}

TEST(LiveUpdate, TheWatcherRunsOnlyWhenStartedAndStopsWithTheApplication) {
  Fixture f;
  f.start_with_snapshot();
  EXPECT_EQ(f.service->open_watches(), 0);
  devices::ChangeWatcherSettings settings;
  // A 20 ms settle keeps the wait short, and an hour-long scanner interval means no timed scanner
  // check comes due while the test runs.
  settings.settle = std::chrono::milliseconds(20);
  settings.scanner_interval = std::chrono::hours(1);
  f.root->start_watching(settings);
  EXPECT_EQ(f.service->open_watches(), 1);

  auto sent = apptest::job("Studio_printer-44", JobState::Pending);
  sent.title = "Sent by itself";
  f.service->jobs_list.push_back(sent);
  // One default event is enough to make the watcher refresh; the fixture's one document plus the
  // new one gives two.
  f.service->push_events({devices::ServiceEvent{}});
  EXPECT_TRUE(f.pump_until([&] {
    const auto& jobs = f.state().snapshot->jobs;
    return jobs.ok() && jobs->size() == 2;
  }));

  // Destroying the application must close the watch it opened.
  f.root.reset();
  EXPECT_EQ(f.service->open_watches(), 0);
}

}  // namespace
