/*
 * Times ten scan-like pages turned into compressed bytes by plain zlib and libdeflate at level 6
 * on one thread, by the searchable PDF writer at 1, 2 and its default thread count, and by the
 * compact writer at 1 and 2 threads. Each reports the size of one pass's output as output_bytes,
 * so speed can be weighed against size. Real time is used because the writers run on several
 * threads, whose CPU times would add up.
 */
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <vector>

#include "pdf/compact_pdf.hpp"
#include "pdf/searchable_pdf.hpp"
#include "scan_like_page.hpp"

namespace {

constexpr int kPages = 10;

// Built once on first call and shared by every benchmark, so making pages is never timed; the
// pages are numbered 1 to 10.
const std::vector<pdf::PdfPage>& ten_a4_pages() {
  static const std::vector<pdf::PdfPage> pages = [] {
    std::vector<pdf::PdfPage> result;
    for (int i = 0; i < kPages; ++i) result.push_back(pdf_bench::scan_like_page(i + 1));
    return result;
  }();
  return pages;
}

// The reference: the same pixel bytes through zlib at level 6, one page after
// the other on one thread.
void BM_ZlibLevel6SingleThread(benchmark::State& state) {
  const auto& pages = ten_a4_pages();
  std::size_t compressed = 0;
  for (auto _ : state) {
    // Reset each pass so the counter reports one pass over all ten pages, not a running total.
    compressed = 0;
    for (const auto& page : pages) {
      // compressBound gives the worst-case size; compress2 then overwrites size with the bytes
      // actually written.
      uLongf size = compressBound(page.rgb.size());
      std::vector<Bytef> out(size);
      compress2(out.data(), &size, page.rgb.data(), page.rgb.size(), 6);
      compressed += size;
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["output_bytes"] = static_cast<double>(compressed);
}
BENCHMARK(BM_ZlibLevel6SingleThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibdeflateLevel6SingleThread(benchmark::State& state) {
  const auto& pages = ten_a4_pages();
  // Allocated once outside the timed loop; the zlib-wrapped output keeps its size comparable with
  // compress2's.
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  std::size_t compressed = 0;
  for (auto _ : state) {
    compressed = 0;
    for (const auto& page : pages) {
      std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, page.rgb.size()));
      compressed += libdeflate_zlib_compress(compressor, page.rgb.data(), page.rgb.size(),
                                             out.data(), out.size());
      benchmark::DoNotOptimize(out.data());
    }
  }
  libdeflate_free_compressor(compressor);
  state.counters["output_bytes"] = static_cast<double>(compressed);
}
BENCHMARK(BM_LibdeflateLevel6SingleThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole file for ten pages; the argument is the thread count, 0 the
// default. Every run first checks that it gives the bytes of one thread.
void BM_BuildSearchablePdf(benchmark::State& state) {
  const auto& pages = ten_a4_pages();
  // Static, so the one-thread reference is built once across all thread arguments, and the
  // comparison runs before timing starts.
  static const std::vector<std::uint8_t> single_threaded = pdf::build_searchable_pdf(pages, 1);
  const unsigned threads = static_cast<unsigned>(state.range(0));
  // Argument 0 calls the overload without a thread count; a differing result skips that argument
  // instead of timing it.
  if (threads == 0 ? pdf::build_searchable_pdf(pages) != single_threaded
                   : pdf::build_searchable_pdf(pages, threads) != single_threaded) {
    state.SkipWithError("output differs from the single-threaded output");
    return;
  }
  std::size_t size = 0;
  for (auto _ : state) {
    const auto file =
        threads == 0 ? pdf::build_searchable_pdf(pages) : pdf::build_searchable_pdf(pages, threads);
    size = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["output_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_BuildSearchablePdf)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The compact writer on the same ten pages (colour JPEG, no words): the
// encoding cost it adds or saves against the exact writer above.
void BM_BuildCompactPdf(benchmark::State& state) {
  const auto& pages = ten_a4_pages();
  std::vector<pdf::CompactPage> compact;
  compact.reserve(pages.size());
  // The pages are wrapped once before the timed loop, so only the writer is measured.
  for (const auto& page : pages) {
    compact.push_back(
        pdf::CompactPage{pdf::PixelView{page.rgb, page.width, page.height, pdf::PixelLayout::Rgb},
                         pdf::Appearance::Color,
                         300,
                         {},
                         0});
  }
  const unsigned threads = static_cast<unsigned>(state.range(0));
  const pdf::DocumentInfo info{"bench", 0, "Orvane"};
  std::size_t size = 0;
  for (auto _ : state) {
    const auto file = pdf::build_compact_pdf(compact, info, threads);
    size = file.bytes.size();
    benchmark::DoNotOptimize(file.bytes.data());
  }
  state.counters["output_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_BuildCompactPdf)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
