// The application itself on the real service: its root widget, dispatch and
// refresh workers against the private cupsd, printers and test scanner.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/dispatch.hpp"
#include "app/orvane.hpp"
#include "printing/printing.hpp"
#include "sample_documents.hpp"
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

// The print view on the real printers: the colour printer offers paper
// sizes and colour, the limited one (one paper size, no colour) shows
// neither. A page range past the previewed document's end is refused with
// nothing sent; a good one reaches the printer with the chosen colour and
// paper, and "Print again" from the history sends the same options again.
TEST_F(Application, PrintingWithThePrintersOptionsAndPrintingAgain) {
  root_ = app::Orvane::create(app::Services{service_, printing::make_preview_service(), {}});
  ASSERT_TRUE(settle());
  app::State& state = root_->state_for_tests();
  const std::string pdf = write_sample_pdf(fixture().dir() + "/app-options.pdf", 4);
  printing::on_document_picked(state, pdf);
  ASSERT_TRUE(support::pump_until(*root_, context_, [&] {
    return std::holds_alternative<app::PreviewReady>(root_->state().preview);
  }));
  EXPECT_EQ(std::get<app::PreviewReady>(root_->state().preview).page_count, 4u);

  auto options_for = [&](const std::string& queue) {
    app::dispatch(state, app::msg::ChoosePrinter{queue});
    EXPECT_TRUE(support::pump_until(*root_, context_, [&] {
      return root_->state().printer_capabilities.has_value();
    })) << queue;
    std::vector<std::string> ids;
    for (const char* id : {"orvane.print.paper", "orvane.print.color", "orvane.print.pages"}) {
      if (ui::find_control(root_->content(), id)) ids.emplace_back(id);
    }
    return ids;
  };
  EXPECT_EQ(options_for("Hallway_printer"), std::vector<std::string>{"orvane.print.pages"});
  EXPECT_EQ(
      options_for("Studio_printer"),
      (std::vector<std::string>{"orvane.print.paper", "orvane.print.color", "orvane.print.pages"}));

  app::dispatch(state, app::msg::ChoosePrintOption{"color", "monochrome"});
  app::dispatch(state, app::msg::ChoosePrintOption{"paper", "iso_a5_148x210mm"});
  const std::size_t before = fixture().received_by_studio_printer().size();
  app::dispatch(state, app::msg::EditPageRange{"9"});
  EXPECT_TRUE(shows("This document has 4 pages."));
  app::dispatch(state, app::msg::SubmitPrint{});
  EXPECT_EQ(root_->state().selected_document, pdf) << "refused: the task goes on";
  app::dispatch(state, app::msg::EditPageRange{"2-3"});
  ASSERT_TRUE(run(app::msg::SubmitPrint{}));
  ASSERT_TRUE(root_->state().notice->succeeded) << root_->state().notice->detail;

  // Each document the printer received: its colour mode, paper and page
  // count, read once (the printer may drop its copy of a finished document).
  std::vector<std::string> seen;
  auto documents = [&](std::size_t count) {
    eventually([&] {
      const std::string received = fixture().received_by_studio_printer().substr(before);
      std::size_t at = 0;
      for (std::size_t n = 0; n < seen.size(); ++n) at = received.find("\nend\n", at + 1);
      while ((at = received.find("document=", at)) != std::string::npos) {
        const auto end = received.find("\nend\n", at);
        if (end == std::string::npos) break;
        const std::string block = received.substr(at, end - at + 1);
        const std::string path = block.substr(9, block.find('\n') - 9);
        const auto mode = block.find("IPP_PRINT_COLOR_MODE=");
        const std::string pages =
            run_command("pdfinfo '" + path + "' | grep '^Pages:' | tr -s ' '");
        seen.push_back((mode == std::string::npos
                            ? std::string("no mode")
                            : block.substr(mode + 21, block.find('\n', mode) - mode - 21)) +
                       (block.find("x-dimension=14800 y-dimension=21000") != std::string::npos
                            ? ", A5, "
                            : ", other paper, ") +
                       pages.substr(0, pages.find('\n')));
        at = end;
      }
      return seen.size() >= count;
    });
    return seen;
  };
  EXPECT_EQ(documents(1), std::vector<std::string>{"monochrome, A5, Pages: 2"});

  // The job as the history shows it, once the printer is done with it.
  std::string job_id;
  ASSERT_TRUE(eventually(
      [&] {
        auto jobs = service_->jobs();
        if (!jobs.ok()) return false;
        for (const auto& job : jobs.value()) {
          if (job.printer == "Studio_printer" && job.title == "app-options.pdf" &&
              !devices::is_active(job)) {
            job_id = job.id;
          }
        }
        return !job_id.empty();
      },
      std::chrono::seconds(40)));
  ASSERT_TRUE(run(app::msg::RetryJob{job_id}));
  ASSERT_TRUE(root_->state().notice->succeeded) << root_->state().notice->detail;
  EXPECT_EQ(documents(2),
            (std::vector<std::string>{"monochrome, A5, Pages: 2", "monochrome, A5, Pages: 2"}));
}

}  // namespace
}  // namespace orvane_test
