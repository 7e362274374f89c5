// Whole tools side by side on three kinds of scanned page (noisy colour,
// clean grey, 1-bit "Text"): `orvane-ocr pdf`, `orvane-ocr pdf --compact`,
// `tesseract IMAGE out pdf` and, when installed, ocrmypdf with its defaults.
// One run each; the figures are the compact file's size and time as ratios to
// the others, and how many of the words the engine finds on the exact file's
// page it still finds on the compact file's page (both rendered back at
// 300 dpi). `compact_pdf_compare --write-pages DIR` only writes the pages.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compact_pages.hpp"

namespace {

namespace fs = std::filesystem;

// Created once per process on first use; the process id in the name keeps concurrent runs apart,
// and main removes the folder after the benchmarks.
fs::path work_folder() {
  static const fs::path folder = [] {
    fs::path path =
        fs::temp_directory_path() / ("compact-pdf-compare-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Single quotes keep spaces in paths intact when the string goes through the shell.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct Run {
  bool ok = false;
  double seconds = 0;
  double bytes = 0;
};

// Deletes the output first so a file left by an earlier run cannot pass as success; a run is ok
// only when the command exits 0 and the file exists, and its size stays 0 otherwise. The time
// includes starting the shell.
Run timed(const std::string& command, const fs::path& output) {
  fs::remove(output);
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  const auto end = std::chrono::steady_clock::now();
  Run run;
  run.ok = status == 0 && fs::exists(output);
  run.seconds = std::chrono::duration<double>(end - start).count();
  run.bytes = run.ok ? static_cast<double>(fs::file_size(output)) : 0;
  return run;
}

// Returns everything the command writes to standard output, or an empty string when popen fails;
// the exit status is ignored.
std::string capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The words the engine finds on the first page of a PDF rendered at 300 dpi.
std::map<std::string, int> words_on(const fs::path& pdf) {
  // pdftoppm with -singlefile appends .png to this name, which is why the engine is handed
  // rendered.png.
  const fs::path image = work_folder() / "rendered";
  std::system(("pdftoppm -r 300 -f 1 -l 1 -gray -png -singlefile " + quoted(pdf) + " " +
               quoted(image) + " >/dev/null 2>&1")
                  .c_str());
  const std::string tsv = capture(std::string("'") + ORVANE_OCR_BINARY + "' words " +
                                  quoted(fs::path(image.string() + ".png")));
  std::map<std::string, int> words;
  std::istringstream lines(tsv);
  std::string line;
  std::getline(lines, line);  // header
  // Each TSV row is counted under its first column; rows with no tab or an empty first column are
  // skipped.
  while (std::getline(lines, line)) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos && tab > 0) ++words[line.substr(0, tab)];
  }
  return words;
}

// Share of the reference's word occurrences also found in the other map, counted as a multiset:
// {the: 3, page: 1} against {the: 2, extra: 5} keeps 2 of 4, giving 0.5. Extra words never raise
// it, and an empty reference gives 0.
double kept_fraction(const std::map<std::string, int>& reference,
                     const std::map<std::string, int>& other) {
  int total = 0;
  int kept = 0;
  for (const auto& [word, count] : reference) {
    total += count;
    const auto found = other.find(word);
    if (found != other.end()) kept += std::min(count, found->second);
  }
  return total == 0 ? 0 : static_cast<double>(kept) / total;
}

void compare(benchmark::State& state, const std::string& name, QImage (*make)()) {
  const fs::path image = work_folder() / (name + ".png");
  if (!make().save(QString::fromStdString(image.string()))) {
    state.SkipWithError("cannot write the page");
    return;
  }
  const std::string ocr = std::string("'") + ORVANE_OCR_BINARY + "'";
  const fs::path exact_pdf = work_folder() / "exact.pdf";
  const fs::path compact_pdf = work_folder() / "compact.pdf";
  const fs::path tesseract_base = work_folder() / "tesseract";
  const fs::path ocrmypdf_pdf = work_folder() / "ocrmypdf.pdf";
  // Checked once before timing; without ocrmypdf its two counters are left out.
  const bool have_ocrmypdf = std::system("command -v ocrmypdf >/dev/null 2>&1") == 0;

  for (auto _ : state) {
    const Run exact = timed(ocr + " pdf " + quoted(image) + " -o " + quoted(exact_pdf), exact_pdf);
    const Run compact =
        timed(ocr + " pdf --compact " + quoted(image) + " -o " + quoted(compact_pdf), compact_pdf);
    // tesseract appends .pdf to the base name it is given; the one-thread run below writes the
    // same file again.
    const Run tesseract =
        timed("tesseract " + quoted(image) + " " + quoted(tesseract_base) + " pdf",
              tesseract_base.string() + ".pdf");
    // orvane-ocr runs the engine on one thread; tesseract's OpenMP threads
    // fight over a busy machine's cores, so both are compared.
    const Run tesseract_one = timed(
        "OMP_THREAD_LIMIT=1 tesseract " + quoted(image) + " " + quoted(tesseract_base) + " pdf",
        tesseract_base.string() + ".pdf");
    // Any of the four required runs failing ends this page's benchmark; ocrmypdf alone is
    // optional.
    if (!exact.ok || !compact.ok || !tesseract.ok || !tesseract_one.ok) {
      state.SkipWithError("a tool failed");
      return;
    }
    // The reported time is the compact run's alone; every counter puts the compact file on top, so
    // below 1 means smaller or faster, e.g. 40 000 bytes against 200 000 exact gives size_vs_exact
    // 0.2.
    state.SetIterationTime(compact.seconds);
    state.counters["compact_KB"] = compact.bytes / 1000;
    state.counters["size_vs_exact"] = compact.bytes / exact.bytes;
    state.counters["size_vs_tesseract"] = compact.bytes / tesseract.bytes;
    state.counters["time_vs_tesseract"] = compact.seconds / tesseract.seconds;
    state.counters["time_vs_tesseract_1_thread"] = compact.seconds / tesseract_one.seconds;
    state.counters["time_vs_exact"] = compact.seconds / exact.seconds;
    if (have_ocrmypdf) {
      const Run ocrmypdf =
          timed("ocrmypdf -l eng --image-dpi 300 " + quoted(image) + " " + quoted(ocrmypdf_pdf),
                ocrmypdf_pdf);
      if (ocrmypdf.ok) {
        state.counters["size_vs_ocrmypdf"] = compact.bytes / ocrmypdf.bytes;
        state.counters["time_vs_ocrmypdf"] = compact.seconds / ocrmypdf.seconds;
      }
    }
    // The exact file is the reference, so words the compact page loses lower the figure.
    state.counters["words_kept"] = kept_fraction(words_on(exact_pdf), words_on(compact_pdf));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication is built, so no display is needed; painting text into the pages
  // needs a GUI application for its fonts.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Handled before benchmark::Initialize sees the arguments; exits 1 if any page fails to save.
  if (argc == 3 && std::string(argv[1]) == "--write-pages") {
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const bool ok = pdf_bench::noisy_color_page().save(dir + "/noisy-color.png") &&
                    pdf_bench::clean_gray_page().save(dir + "/clean-gray.png") &&
                    pdf_bench::bilevel_text_page().save(dir + "/text.png");
    return ok ? 0 : 1;
  }
  // The target strings only label each result in the report; nothing here checks them.
  const struct {
    const char* name;
    QImage (*make)();
    const char* target;
  } pages[] = {
      {"noisy_color", pdf_bench::noisy_color_page,
       "target: size ≤ 0.5× ocrmypdf, time ≤ 1.1× tesseract, words_kept ≥ 0.99"},
      {"clean_gray", pdf_bench::clean_gray_page,
       "target: time ≤ 1.1× tesseract, words_kept ≥ 0.99"},
      {"text_1bit", pdf_bench::bilevel_text_page,
       "target: ≤ 80 KB, time ≤ 1.1× tesseract, words_kept ≥ 0.99"},
  };
  for (const auto& page : pages) {
    const std::string name = page.name;
    const std::string target = page.target;
    auto* make = page.make;
    // Iterations(1) runs each tool once per page, and UseManualTime reports the time passed to
    // SetIterationTime.
    benchmark::RegisterBenchmark(("BM_CompactPdf/" + name).c_str(),
                                 [name, target, make](benchmark::State& state) {
                                   state.SetLabel(target);
                                   compare(state, name, make);
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after all benchmarks, removing the pages, PDFs and renderings left in the folder.
  fs::remove_all(work_folder());
  return 0;
}
