// How soon a document sent by another program shows in the application, and
// what staying current costs while nothing happens: the application's own
// root, watcher and service against a private cupsd (the integration tests'
// fixture), with the window's settings (reads every 2 s, bursts settled for
// 250 ms).
//
//   latency: a held document is submitted from outside (cupsPrintFile
//            returned: the job exists), then the time until the dashboard on
//            screen, rebuilt by a quiet refresh, shows it as the current
//            document; median and 95th percentile over 50 documents, sent at
//            spread-out moments of the read cycle. Each is cancelled, and
//            gone from the screen, before the next.
//   idle:    60 s with nothing happening and the window visible: the CPU
//            time of the application's threads (the watcher's workers and
//            any refresh; not the loop that stands in for the window's event
//            loop), cupsd's CPU time, and the requests cupsd logged.
//
// Needs root, like the integration tests. Prints a Markdown table.

#include <cups/cups.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatch.hpp"
#include "app/orvane.hpp"
#include "devices/system/system_service.hpp"
#include "print_service_fixture.hpp"
#include "sample_documents.hpp"
#include "support/tree_queries.hpp"
#include "watched_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using orvane_bench::logged_requests;
using orvane_bench::other_process_cpu_ms;
using orvane_bench::percentile;
using orvane_bench::process_cpu_ms;
using orvane_bench::thread_cpu_ms;
using orvane_test::fixture;

// The window's event loop, reduced: applies what arrived, then sleeps a
// millisecond when nothing did (the real loop sleeps until woken).
class Pump {
 public:
  explicit Pump(app::Orvane& root) : root_(root) {}

  // Updates until `done` holds (checked after every applied update) or
  // `limit` passes; the moment it first held.
  std::optional<Clock::time_point> until(const std::function<bool()>& done,
                                         std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    if (done()) return Clock::now();
    while (Clock::now() < end) {
      if (root_.update(context_)) {
        if (done()) return Clock::now();
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }
  // Keeps the application running for a while.
  void run_for(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
      if (!root_.update(context_)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  app::Orvane& root_;
  ui::Context context_;
};

// A document held on the queue, so it stays the current one until cancelled;
// its job number, or 0.
int submit_held(const std::string& queue, const std::string& pdf, const std::string& title) {
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("job-hold-until", "indefinite", 0, &options);
  const int job =
      cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), pdf.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  return job;
}

struct Figures {
  double median_ms = 0;
  double p95_ms = 0;
  double idle_app_cpu_ms = 0;
  double idle_cupsd_cpu_ms = 0;
  std::size_t idle_requests = 0;
};

std::optional<Figures> measure(const std::string& pdf, int documents,
                               std::chrono::seconds idle_for) {
  Figures figures;
  auto root = app::Orvane::create(app::Services{devices::make_system_service(), nullptr, {}});
  Pump pump(*root);
  if (!pump.until([&] { return root->state().snapshot.has_value(); }, std::chrono::seconds(60))) {
    std::fprintf(stderr, "the first snapshot never arrived\n");
    return std::nullopt;
  }
  root->start_watching();
  if (root->state().shown_view != app::ScreenView::Dashboard) {
    std::fprintf(stderr, "the dashboard is not on screen\n");
    return std::nullopt;
  }

  // Idle first: subscribed, and the first reads done.
  pump.run_for(std::chrono::milliseconds(1500));
  const pid_t cupsd = fixture().pid_of("cupsd");
  const double cupsd_before = other_process_cpu_ms(cupsd);
  const std::size_t requests_before = logged_requests();
  const double app_before = process_cpu_ms() - thread_cpu_ms();
  pump.run_for(idle_for);
  figures.idle_app_cpu_ms = process_cpu_ms() - thread_cpu_ms() - app_before;
  figures.idle_cupsd_cpu_ms = other_process_cpu_ms(cupsd) - cupsd_before;
  figures.idle_requests = logged_requests() - requests_before;

  const char* queues[] = {"Studio_printer", "Office_laser", "Hallway_printer"};
  const auto read_cycle = std::chrono::milliseconds(2000);
  std::vector<double> latencies;
  for (int i = 0; i < documents; ++i) {
    const std::string queue = queues[i % 3];
    const std::string title = "Sent from elsewhere " + std::to_string(i + 1);
    const int job = submit_held(queue, pdf, title);
    if (job <= 0) {
      std::fprintf(stderr, "submitting failed: %s\n", cupsLastErrorString());
      return std::nullopt;
    }
    const auto submitted = Clock::now();
    const auto shown = pump.until([&] { return support::has_text(root->content(), title); },
                                  std::chrono::seconds(60));
    if (!shown) {
      std::fprintf(stderr, "%s never showed\n", title.c_str());
      return std::nullopt;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(*shown - submitted).count());

    // Out of the way before the next one, which then is the current document.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    if (!pump.until([&] { return !support::has_text(root->content(), title); },
                    std::chrono::seconds(60))) {
      std::fprintf(stderr, "%s stayed on screen after cancelling\n", title.c_str());
      return std::nullopt;
    }
    // Submissions at spread-out moments of the read cycle, as real ones come.
    pump.run_for(read_cycle * ((i * 389) % 1000) / 1000);
  }
  figures.median_ms = percentile(latencies, 0.5);
  figures.p95_ms = percentile(latencies, 0.95);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!orvane_bench::start_logged_print_service("live_screen_bench", why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  const std::string pdf = orvane_test::write_sample_pdf(fixture().dir() + "/elsewhere.pdf", 1);
  const auto run = orvane_bench::read_run_length(argc, argv);
  const int documents = run.documents;
  const auto idle_for = run.idle_for;

  const auto figures = measure(pdf, documents, idle_for);
  fixture().stop();
  if (!figures) return 1;
  std::printf(
      "| documents | to screen: median | p95 | idle %llds: app CPU | cupsd CPU | requests |\n"
      "|---|---|---|---|---|---|\n",
      static_cast<long long>(idle_for.count()));
  std::printf("| %d | %.0f ms | %.0f ms | %.1f ms | %.1f ms | %zu |\n", documents,
              figures->median_ms, figures->p95_ms, figures->idle_app_cpu_ms,
              figures->idle_cupsd_cpu_ms, figures->idle_requests);
  return 0;
}
