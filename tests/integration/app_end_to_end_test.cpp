// The application itself on the real service: its root widget, dispatch and
// refresh workers against the private cupsd, printers and test scanner.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/dispatch.hpp"
#include "app/orvane.hpp"
#include "service_test.hpp"
#include "support/pump.hpp"
#include "support/tree_queries.hpp"
#include "ui/controls.hpp"

namespace orvane_test {
namespace {

using devices::PrinterState;

class Application : public ServiceTest {
 protected:
  void start() {
    root_ = app::Orvane::create(app::Services{service_, nullptr, {}});
    ASSERT_TRUE(settle()) << "the first snapshot never arrived";
  }

  // Updates as the host does until no refresh is under way and the channel
  // is quiet, so the newest snapshot and notice are in the state.
  bool settle(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int quiet = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (root_->update(context_)) {
        quiet = 0;
        continue;
      }
      const bool refreshing = root_->state().refresh_receiver.has_value();
      if (!refreshing && root_->state().snapshot && ++quiet > 20) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  bool shows(const std::string& text) {
    return support::has_text_containing(root_->content(), text);
  }

  const devices::PrinterQueue* snapshot_queue(const std::string& name) {
    const auto& printers = root_->state().snapshot->printers;
    if (!printers.ok()) return nullptr;
    for (const auto& queue : printers.value()) {
      if (queue.name == name) return &queue;
    }
    return nullptr;
  }

  // Dispatches a message and waits for its operation's notice and the
  // refresh that follows it.
  bool run(app::Message message) {
    // The notice of the previous operation must not count for this one.
    root_->state_for_tests().notice.reset();
    app::dispatch(root_->state_for_tests(), std::move(message));
    support::pump_until(
        *root_, context_, [&] { return root_->state().notice.has_value(); },
        std::chrono::seconds(30));
    return root_->state().notice.has_value() && settle();
  }

  ui::Context context_;
  std::unique_ptr<app::Orvane> root_;
};

TEST_F(Application, TheDashboardShowsTheMachinesPrintersAndScanner) {
  start();
  const auto& snapshot = *root_->state().snapshot;
  ASSERT_TRUE(snapshot.printers.ok()) << snapshot.printers.error();
  ASSERT_TRUE(snapshot.jobs.ok()) << snapshot.jobs.error();
  ASSERT_TRUE(snapshot.scanners.ok()) << snapshot.scanners.error();
  EXPECT_GE(snapshot.printers->size(), 3u);
  EXPECT_TRUE(shows("Studio printer"));
  EXPECT_TRUE(shows("Office laser"));
  EXPECT_TRUE(shows("Noname frontend-tester"));
}

TEST_F(Application, PauseResumeAndPreferThroughDispatch) {
  start();
  ASSERT_TRUE(run(app::msg::SetPrinterEnabled{"Office_laser", false}));
  EXPECT_TRUE(root_->state().notice->succeeded);
  EXPECT_EQ(root_->state().notice->title, "Printer paused");
  EXPECT_NE(run_command("lpstat -p Office_laser").find("disabled"), std::string::npos);
  ASSERT_NE(snapshot_queue("Office_laser"), nullptr);
  EXPECT_EQ(snapshot_queue("Office_laser")->state, PrinterState::Stopped);

  ASSERT_TRUE(run(app::msg::SetPrinterEnabled{"Office_laser", true}));
  EXPECT_TRUE(root_->state().notice->succeeded);
  EXPECT_EQ(snapshot_queue("Office_laser")->state, PrinterState::Idle);

  ASSERT_TRUE(run(app::msg::SetDefaultPrinter{"Hallway_printer"}));
  EXPECT_TRUE(root_->state().notice->succeeded);
  EXPECT_NE(run_command("lpstat -d").find("Hallway_printer"), std::string::npos);
  EXPECT_TRUE(snapshot_queue("Hallway_printer")->is_default);

  ASSERT_TRUE(run(app::msg::SetPrinterEnabled{"No_such_printer", false}));
  EXPECT_FALSE(root_->state().notice->succeeded);
}

TEST_F(Application, TryAgainRecoversAfterTheSchedulerCameBack) {
  start();
  ASSERT_TRUE(fixture().script("stop-cupsd"));
  app::dispatch(root_->state_for_tests(), app::msg::Refresh{});
  ASSERT_TRUE(settle());
  const auto& failed = *root_->state().snapshot;
  EXPECT_FALSE(failed.printers.ok());
  EXPECT_FALSE(failed.jobs.ok());
  EXPECT_TRUE(failed.scanners.ok()) << "scanners do not depend on the print server";
  EXPECT_TRUE(shows("couldn't be checked"));
  EXPECT_TRUE(shows("Noname frontend-tester"));

  ASSERT_TRUE(fixture().script("start-cupsd"));
  ASSERT_TRUE(ui::invoke(root_->content(), "orvane.service.retry"));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(root_->state().snapshot->printers.ok());
  EXPECT_TRUE(root_->state().snapshot->jobs.ok());
  EXPECT_FALSE(shows("couldn't be checked"));
}

// The test scanner's feeder holds ten pages: one press with "Feeder" brings
// all ten into the document, each with its text read, and the next press
// starts on a full feeder again.
TEST_F(Application, OnePressOfTheFeederBringsEveryPage) {
  start();
  app::dispatch(root_->state_for_tests(), app::msg::OpenScan{});
  ASSERT_TRUE(ui::select(root_->content(), "orvane.scan.resolution", 0));
  ASSERT_TRUE(ui::select(root_->content(), "orvane.scan.color", 1));
  ASSERT_TRUE(ui::select(root_->content(), "orvane.scan.source", 1));
  const auto press_and_wait = [&] {
    ASSERT_TRUE(ui::invoke(root_->content(), "orvane.scan.start"));
    // The button posts StartScan; the next updates apply it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!root_->state().scan_in_progress && std::chrono::steady_clock::now() < end) {
      if (!root_->update(context_)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(root_->state().scan_in_progress);
    const auto busy = [&] {
      if (root_->state().scan_in_progress) return true;
      for (const auto& page : root_->state().scanned_pages) {
        if (page.recognition_running) return true;
      }
      return false;
    };
    while (busy() && std::chrono::steady_clock::now() < end) {
      if (!root_->update(context_)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(busy());
  };
  // Earlier scans in this process may have fed pages: one press empties the
  // feeder, which is then full again.
  // The first press's pages were never saved: the document starts anew only
  // after a confirmed discard.
  press_and_wait();
  app::dispatch(root_->state_for_tests(), app::msg::OpenScan{});
  app::dispatch(root_->state_for_tests(), app::msg::AskDiscardScannedDocument{});
  app::dispatch(root_->state_for_tests(), app::msg::DiscardScannedDocument{});
  ASSERT_TRUE(root_->state().scanned_pages.empty());
  app::dispatch(root_->state_for_tests(), app::msg::OpenScan{});
  press_and_wait();
  const auto& pages = root_->state().scanned_pages;
  EXPECT_EQ(pages.size(), 10u);
  for (const auto& page : pages) {
    EXPECT_FALSE(page.recognition_running);
    EXPECT_NE(page.status_text, "Reading the text of this page…");
    EXPECT_EQ(page.width, 1240u);
  }
  EXPECT_TRUE(shows("Page 1 of 10"));
  EXPECT_FALSE(root_->state().notice) << root_->state().notice->title;
}

// The test scanner's feeder reads one side: "Two-sided" scans the ten fronts,
// asks for the stack to be turned over and scans the ten backs.
TEST_F(Application, TwoSidedOnAOneSidedFeederTakesTwoPasses) {
  start();
  app::dispatch(root_->state_for_tests(), app::msg::OpenScan{});
  ASSERT_TRUE(ui::select(root_->content(), "orvane.scan.resolution", 0));
  ASSERT_TRUE(ui::select(root_->content(), "orvane.scan.color", 1));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  const auto pump_until = [&](const std::function<bool()>& done) {
    while (!done() && std::chrono::steady_clock::now() < end) {
      if (!root_->update(context_)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  };
  const auto press = [&](const char* id) {
    ASSERT_TRUE(ui::invoke(root_->content(), id)) << id;
    ASSERT_TRUE(pump_until([&] { return root_->state().scan_in_progress; }));
  };
  // Earlier scans in this process may have fed pages: one feeder press
  // empties it, and it is full again for the fronts.
  ASSERT_TRUE(ui::select(root_->content(), "orvane.scan.source", 1));
  press("orvane.scan.start");
  ASSERT_TRUE(pump_until([&] { return !root_->state().scan_in_progress; }));
  app::dispatch(root_->state_for_tests(), app::msg::AskDiscardScannedDocument{});
  app::dispatch(root_->state_for_tests(), app::msg::DiscardScannedDocument{});
  app::dispatch(root_->state_for_tests(), app::msg::OpenScan{});

  ASSERT_TRUE(ui::select(root_->content(), "orvane.scan.source", 2));
  press("orvane.scan.start");
  ASSERT_TRUE(pump_until(
      [&] { return ui::find_control(root_->content(), "orvane.scan.backs") != nullptr; }));
  EXPECT_EQ(root_->state().scanned_pages.size(), 10u);
  EXPECT_TRUE(shows("Turn the stack over"));
  press("orvane.scan.backs");
  ASSERT_TRUE(pump_until([&] {
    if (root_->state().scan_in_progress) return false;
    for (const auto& page : root_->state().scanned_pages) {
      if (page.recognition_running) return false;
    }
    return true;
  }));
  EXPECT_EQ(root_->state().scanned_pages.size(), 20u);
  EXPECT_TRUE(shows("Page 1 of 20"));
  EXPECT_FALSE(root_->state().notice) << root_->state().notice->title;
}

}  // namespace
}  // namespace orvane_test
