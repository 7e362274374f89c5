// Pages per minute through the application: ten A4 300 dpi colour pages as
// one feeder batch (the next page is read while the last one's text is
// recognized) against the same ten pages one press of "Scan page" at a time
// (each press waits for its page's text). Both end when every page's text
// is read. The in-memory scanner hands each page over at once, so the
// figures leave out the scanner's own reading time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "a4_page.hpp"
#include "app/dispatch.hpp"
#include "app/orvane.hpp"
#include "scan/image_codec.hpp"
#include "scan/scan.hpp"
#include "support/in_memory_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPages = 10;

const std::vector<std::vector<std::uint8_t>>& scanner_pngs() {
  static const std::vector<std::vector<std::uint8_t>> pngs = [] {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < kPages; ++i) {
      out.push_back(
          scan::encode_png(scan_bench::a4_page(static_cast<std::uint32_t>(i + 1))).value());
    }
    return out;
  }();
  return pngs;
}

struct Live {
  std::shared_ptr<support::InMemoryService> service = std::make_shared<support::InMemoryService>();
  std::unique_ptr<app::Orvane> root;
  ui::Context context;

  Live() {
    service->scanner_list = {{"scanner0", "Studio scanner"}};
    root = app::Orvane::create(app::Services{service, nullptr, {}});
    wait_until([&] { return state().snapshot.has_value(); });
    app::dispatch(state(), app::msg::OpenScan{});
  }
  app::State& state() { return root->state_for_tests(); }
  template <typename Done>
  void wait_until(Done done) {
    while (!done()) {
      if (!root->update(context)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool all_text_read() {
    if (state().scan_in_progress) return false;
    for (const auto& page : state().scanned_pages) {
      if (page.recognition_running) return false;
    }
    return true;
  }
};

void report(benchmark::State& state, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["pages_per_minute"] = kPages / seconds * 60;
}

void BM_TenPagesOnePressEach(benchmark::State& state) {
  scanner_pngs();
  Live live;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kPages; ++i) {
      live.service->scanned_image = scanner_pngs()[static_cast<std::size_t>(i)];
      app::dispatch(live.state(), app::msg::StartScan{});
      live.wait_until([&] { return live.all_text_read(); });
      app::dispatch(live.state(), app::msg::ScanAnotherPage{});
    }
    report(state, std::chrono::duration<double>(Clock::now() - start).count());
    if (live.state().scanned_pages.size() != kPages) state.SkipWithError("pages missing");
    live.state().scanned_pages.clear();
  }
}

void BM_TenPagesOneFeederBatch(benchmark::State& state) {
  Live live;
  live.service->batch_pages = scanner_pngs();
  live.state().source_choice.set(1);
  for (auto _ : state) {
    const auto start = Clock::now();
    app::dispatch(live.state(), app::msg::StartScan{});
    live.wait_until([&] { return live.all_text_read(); });
    report(state, std::chrono::duration<double>(Clock::now() - start).count());
    if (live.state().scanned_pages.size() != kPages) state.SkipWithError("pages missing");
    app::dispatch(live.state(), app::msg::ScanAnotherPage{});
    live.state().scanned_pages.clear();
  }
}

}  // namespace

BENCHMARK(BM_TenPagesOnePressEach)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TenPagesOneFeederBatch)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
