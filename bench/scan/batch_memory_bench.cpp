// Resident memory of the application over a long feeder job: A4 300 dpi
// colour pages from SANE's test scanner (private config, its feeder gives
// ten pages a press) through the scan view's own flow, every press joining
// the same document, each page's text read as it arrives. The figure after
// each page gives the growth per page; the end figure is taken once every
// page's text is read.
//   batch_memory_bench [PAGES]      100 pages by default
//   --benchmark_min_time=...        the quick run: 4 pages, stopped mid-stack

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatch.hpp"
#include "app/orvane.hpp"
#include "devices/system/system_service.hpp"
#include "network_isolation.hpp"
#include "print_service_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using orvane_test::fixture;

double resident_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

struct Live {
  std::unique_ptr<app::Orvane> root =
      app::Orvane::create(app::Services{devices::make_system_service(), nullptr, {}});
  ui::Context context;

  app::State& state() { return root->state_for_tests(); }

  // Applies what arrived until `done` holds or `limit` passes.
  bool until(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > end) return false;
      if (!root->update(context)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool all_text_read() {
    if (state().scan_in_progress) return false;
    return std::none_of(state().scanned_pages.begin(), state().scanned_pages.end(),
                        [](const app::ScannedPage& page) { return page.recognition_running; });
  }
};

struct Figures {
  std::vector<double> after_page;  // resident MB after page i + 1 arrived
  double before = 0;
  double at_end = 0;
  double seconds = 0;
};

bool measure(std::size_t pages, Figures& figures) {
  Live live;
  if (!live.until([&] { return live.state().snapshot.has_value(); }, std::chrono::seconds(30))) {
    std::fprintf(stderr, "no device snapshot\n");
    return false;
  }
  app::dispatch(live.state(), app::msg::OpenScan{});
  if (!live.state().selected_scanner) {
    std::fprintf(stderr, "the test scanner is missing\n");
    return false;
  }
  live.state().resolution_choice.set(1);  // 300 dpi
  live.state().color_choice.set(0);       // Color
  live.state().source_choice.set(1);      // Feeder
  figures.before = resident_mb();
  const auto start = Clock::now();
  while (live.state().scanned_pages.size() < pages) {
    const std::size_t had = live.state().scanned_pages.size();
    app::dispatch(live.state(), app::msg::StartScan{});
    std::size_t seen = had;
    const bool ended = live.until(
        [&] {
          const std::size_t now = live.state().scanned_pages.size();
          for (; seen < now; ++seen) figures.after_page.push_back(resident_mb());
          if (now >= pages && live.state().scan_batch && !live.state().scan_batch->stopping) {
            app::dispatch(live.state(), app::msg::StopScanning{});
          }
          return !live.state().scan_in_progress;
        },
        std::chrono::seconds(600));
    if (!ended || live.state().scanned_pages.size() == had) {
      std::fprintf(stderr, "the feeder gave no pages\n");
      return false;
    }
    // The first page of the stack is up for review; the next press starts
    // from the settings face.
    app::dispatch(live.state(), app::msg::ScanAnotherPage{});
  }
  if (!live.until([&] { return live.all_text_read(); }, std::chrono::seconds(600))) {
    std::fprintf(stderr, "recognition did not finish\n");
    return false;
  }
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.at_end = resident_mb();
  figures.after_page.resize(std::min(figures.after_page.size(), pages));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (geteuid() != 0) {
    std::fprintf(stderr, "batch_memory_bench runs its own SANE config and needs root.\n");
    return 1;
  }
  std::size_t pages = 100;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_min_time", 0) == 0) {
      pages = 4;
    } else if (arg.rfind("--", 0) != 0) {
      pages = static_cast<std::size_t>(std::max(2, std::atoi(arg.c_str())));
    }
  }
  std::string why;
  if (!orvane_test::isolate_network(why)) {
    std::fprintf(stderr, "running without a private network: %s\n", why.c_str());
  }
  if (!fixture().start(why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  Figures figures;
  const bool measured = measure(pages, figures);
  fixture().stop();
  if (!measured || figures.after_page.size() < 2) return 1;
  const std::size_t n = figures.after_page.size();
  // Growth per page from the first page on: the first one also pays for the
  // scanner session, the engine and the view.
  const double per_page =
      (figures.after_page.back() - figures.after_page.front()) / static_cast<double>(n - 1);
  std::printf("resident MB after each page:");
  for (std::size_t i = 0; i < n; ++i) {
    std::printf("%s%.0f", i % 10 == 0 ? "\n  " : " ", figures.after_page[i]);
  }
  std::printf(
      "\n\n| pages | before | after page 1 | after page %zu | at end | per page | time |\n"
      "|---|---|---|---|---|---|---|\n"
      "| %zu | %.0f MB | %.0f MB | %.0f MB | %.0f MB | %.1f MB | %.0f s |\n",
      n, n, figures.before, figures.after_page.front(), figures.after_page.back(), figures.at_end,
      per_page, figures.seconds);
  const bool within = figures.at_end <= 1024 && per_page <= 15;
  std::printf("target (at most 1 GB at the end, 15 MB per page): %s\n", within ? "met" : "MISSED");
  return 0;
}
