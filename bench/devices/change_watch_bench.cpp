// What watching the print service for changes costs and how soon a change
// arrives: a subscription read with the pull method against a private cupsd
// (the integration tests' fixture), at a few read intervals.
//
//   latency: a document is submitted (cupsPrintFile returns: the job exists),
//            then the time until the watch hands out its job-created event;
//            median and 95th percentile over 50 documents.
//   idle:    60 s with nothing happening: the reading thread's CPU time,
//            cupsd's CPU time, and the requests cupsd logged.
//
// Needs root, like the integration tests. Prints a Markdown table.

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/cups/subscription_watch.hpp"
#include "devices/system/system_service.hpp"
#include "print_service_fixture.hpp"
#include "sample_documents.hpp"
#include "watched_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using orvane_bench::logged_requests;
using orvane_bench::other_process_cpu_ms;
using orvane_bench::percentile;
using orvane_bench::thread_cpu_ms;
using orvane_test::fixture;

// How long the idle figure watches; the quick run of every benchmark
// (--benchmark_min_time) shortens it and the rest to one pass of each path.
std::chrono::seconds idle_for{60};

// Reads a watch on its own thread and timestamps every job-created event.
class Reader {
 public:
  explicit Reader(devices::cups::WatchSettings settings)
      : watch_(std::move(settings)), thread_([this] { run(); }) {}
  ~Reader() { finish(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Stops reading; the reading thread's CPU time since it started.
  double finish() {
    watch_.stop();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return cpu_ms_;
  }
  bool subscribed() const { return watch_.subscription_id().has_value(); }
  // Waits for the job-created event of `job`; its arrival time.
  std::optional<Clock::time_point> created(const std::string& job, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    std::optional<Clock::time_point> found;
    arrived_.wait_for(lock, limit, [&] {
      for (const auto& [id, at] : created_) {
        if (id == job) found = at;
      }
      return found.has_value();
    });
    return found;
  }

 private:
  void run() {
    const double start = thread_cpu_ms();
    for (;;) {
      const auto update = watch_.next();
      const auto now = Clock::now();
      std::lock_guard lock(mutex_);
      cpu_ms_ = thread_cpu_ms() - start;
      if (update.state == devices::WatchState::Stopped) return;
      for (const auto& event : update.events) {
        if (event.kind == devices::ServiceEventKind::JobCreated && event.job_id) {
          created_.emplace_back(*event.job_id, now);
        }
      }
      arrived_.notify_all();
    }
  }

  devices::cups::SubscriptionWatch watch_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::string, Clock::time_point>> created_;
  double cpu_ms_ = 0;
  std::thread thread_;
};

struct Figures {
  std::string interval;
  double median_ms = 0;
  double p95_ms = 0;
  double idle_reader_cpu_ms = 0;
  double idle_cupsd_cpu_ms = 0;
  std::size_t idle_requests = 0;
};

std::optional<Figures> measure(const std::string& label,
                               std::optional<std::chrono::milliseconds> longest_wait,
                               const std::string& pdf, int documents) {
  devices::cups::WatchSettings settings;
  settings.longest_wait = longest_wait;
  Figures figures;
  figures.interval = label;

  const pid_t cupsd = fixture().pid_of("cupsd");
  {
    // Idle first, with a fresh subscription: 60 s of nothing happening.
    Reader reader(settings);
    if (!orvane_test::eventually([&] { return reader.subscribed(); })) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cupsd_before = other_process_cpu_ms(cupsd);
    const std::size_t requests_before = logged_requests();
    std::this_thread::sleep_for(idle_for);
    figures.idle_requests = logged_requests() - requests_before;
    figures.idle_cupsd_cpu_ms = other_process_cpu_ms(cupsd) - cupsd_before;
    // Includes subscribing and the first read (under a millisecond).
    figures.idle_reader_cpu_ms = reader.finish();
  }

  Reader reader(settings);
  if (!orvane_test::eventually([&] { return reader.subscribed(); })) return std::nullopt;
  auto service = devices::make_system_service();
  std::vector<double> latencies;
  const char* queues[] = {"Studio_printer", "Office_laser", "Hallway_printer"};
  for (int i = 0; i < documents; ++i) {
    const std::string queue = queues[i % 3];
    if (!service->print_document(queue, pdf, 1, false).ok()) return std::nullopt;
    const auto submitted = Clock::now();
    // The id of the newest job on that queue.
    auto jobs = service->jobs();
    if (!jobs.ok()) return std::nullopt;
    int newest = 0;
    for (const auto& job : jobs.value()) {
      const auto dash = job.id.rfind('-');
      if (job.printer == queue) newest = std::max(newest, std::atoi(job.id.c_str() + dash + 1));
    }
    const auto arrived =
        reader.created(queue + "-" + std::to_string(newest), std::chrono::seconds(130));
    if (!arrived) return std::nullopt;
    latencies.push_back(
        std::chrono::duration<double, std::milli>(std::max(*arrived, submitted) - submitted)
            .count());
    // Submissions at spread-out moments of the read cycle, as real ones
    // come: waiting for the event alone would tie them to just after a read.
    const auto cycle = longest_wait.value_or(std::chrono::seconds(60));
    std::this_thread::sleep_for(cycle * ((i * 389) % 1000) / 1000);
  }
  figures.median_ms = percentile(latencies, 0.5);
  figures.p95_ms = percentile(latencies, 0.95);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!orvane_bench::start_logged_print_service("watch_bench", why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  const std::string pdf = orvane_test::write_sample_pdf(fixture().dir() + "/watched.pdf", 1);
  const auto run = orvane_bench::read_run_length(argc, argv);
  const int documents = run.documents;
  const bool quick = run.quick;
  idle_for = run.idle_for;

  struct Setting {
    const char* label;
    std::optional<std::chrono::milliseconds> longest_wait;
  };
  const Setting settings[] = {
      {"1 s", std::chrono::milliseconds(1000)},
      {"2 s", std::chrono::milliseconds(2000)},
      {"server hint (60 s)", std::nullopt},
  };
  std::printf(
      "| read interval | latency median | latency p95 | idle 60 s: reader CPU | "
      "cupsd CPU | requests |\n|---|---|---|---|---|---|\n");
  int status = 0;
  for (const Setting& setting : settings) {
    if (quick && !setting.longest_wait) continue;  // a minute a document
    // At the server's 60 s hint, 50 documents take most of an hour; 4 tell
    // the story.
    const int count = setting.longest_wait ? documents : std::min(documents, 4);
    const auto figures = measure(setting.label, setting.longest_wait, pdf, count);
    if (!figures) {
      std::fprintf(stderr, "%s: measuring failed\n", setting.label);
      status = 1;
      continue;
    }
    std::printf("| %s | %.0f ms | %.0f ms | %.2f ms | %.1f ms | %zu |\n", setting.label,
                figures->median_ms, figures->p95_ms, figures->idle_reader_cpu_ms,
                figures->idle_cupsd_cpu_ms, figures->idle_requests);
    std::fflush(stdout);
  }
  fixture().stop();
  return status;
}
