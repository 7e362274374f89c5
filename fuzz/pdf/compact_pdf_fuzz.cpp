// Random pages, words and texts through the compact writer: it never
// crashes, its output always passes the structural check, it draws exactly
// the pages it does not list as skipped, and it does not depend on the
// thread count.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/compact_pdf.hpp"
#include "pdf/xref_check.hpp"

namespace {

// Six of the ten picks (cases 4 to 9) give small sides. The others give zero, the 32-bit maximum,
// any 32-bit value or 65501, so the writer meets its edge cases.
std::uint32_t side(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0:
      return 0;
    case 1:
      return 0xFFFFFFFFu;
    case 2:
      return input.ConsumeIntegral<std::uint32_t>();
    case 3:
      return 65501;  // past JPEG's limit
    default:
      return input.ConsumeIntegralInRange<std::uint32_t>(1, 40);
  }
}

// Positions stay below 64 while sizes are either tiny or any 32-bit value, so words may reach past
// the page; line_num and block_num take few values so words share lines and blocks.
ocr::OcrWord fuzzed_word(FuzzedDataProvider& input) {
  ocr::OcrWord word;
  word.text = input.ConsumeRandomLengthString(24);
  word.left = input.ConsumeIntegral<std::uint32_t>() % 64;
  word.top = input.ConsumeIntegral<std::uint32_t>() % 64;
  word.width = input.ConsumeBool() ? input.ConsumeIntegral<std::uint32_t>()
                                   : input.ConsumeIntegralInRange<std::uint32_t>(0, 40);
  word.height = input.ConsumeBool() ? input.ConsumeIntegral<std::uint32_t>()
                                    : input.ConsumeIntegralInRange<std::uint32_t>(0, 40);
  word.line_num = input.ConsumeIntegralInRange<std::uint32_t>(0, 3);
  word.block_num = input.ConsumeIntegralInRange<std::uint32_t>(0, 1);
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Thread counts include 0, and a count of 0 asks for a document with no pages.
  const unsigned threads = input.ConsumeIntegralInRange(0u, 4u);
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 4);

  // Each page's bytes are kept in buffers, sized up front, for both builds below.
  std::vector<std::vector<std::uint8_t>> buffers(count);
  std::vector<pdf::CompactPage> pages(count);
  for (std::size_t i = 0; i < count; ++i) {
    pdf::CompactPage& page = pages[i];
    const auto layout = static_cast<pdf::PixelLayout>(input.ConsumeIntegralInRange(0, 2));
    const std::uint32_t width = side(input);
    const std::uint32_t height = input.ConsumeBool() ? side(input) : 1;
    // Computed in 64 bits because 0xFFFFFFFF times 0xFFFFFFFF does not fit in 32.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const std::uint64_t wanted = pixels * pdf::channels(layout);
    // Up to 70000 pixels the buffer gets the exact size, e.g. 40 by 40 with channels(layout) of 3
    // is 4800 bytes, or sometimes anything from 0 to two past it; larger images get only 0 to 64
    // bytes and never match.
    const bool small = pixels <= 70000;
    std::size_t bytes = small ? wanted : input.ConsumeIntegralInRange<std::size_t>(0, 64);
    if (small && input.ConsumeBool())
      bytes = input.ConsumeIntegralInRange<std::size_t>(0, bytes + 2);
    buffers[i] = input.ConsumeBytes<std::uint8_t>(bytes);
    // ConsumeBytes returns fewer bytes once the input runs out; the rest is padded with i*37,
    // wrapped to a byte, so every buffer has the chosen size.
    buffers[i].resize(bytes, static_cast<std::uint8_t>(i * 37));
    page.image = pdf::PixelView{buffers[i], width, height, layout};
    page.appearance = static_cast<pdf::Appearance>(input.ConsumeIntegralInRange(0, 2));
    page.resolution_dpi = input.ConsumeBool() ? input.ConsumeIntegral<std::uint32_t>() : 300;
    page.tilt_degrees = input.ConsumeFloatingPoint<double>();
    const std::size_t words = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t k = 0; k < words; ++k) page.words.push_back(fuzzed_word(input));
  }
  const pdf::DocumentInfo info{input.ConsumeRandomLengthString(40),
                               input.ConsumeIntegral<std::int64_t>(),
                               input.ConsumeRandomLengthString(10)};

  const auto file = pdf::build_compact_pdf(pages, info, threads);
  if (!pdf::check_compact_pdf_structure(file.bytes)) __builtin_trap();
  const std::string text(file.bytes.begin(), file.bytes.end());
  const std::size_t drawn = count - file.skipped.size();
  // A page is drawn unless listed as skipped, so 4 pages with 1 skipped must appear as /Count 3 in
  // the page tree.
  if (text.find("<< /Type /Pages /Count " + std::to_string(drawn) + " /Kids [") ==
      std::string::npos) {
    __builtin_trap();
  }
  // A single-threaded build must give identical bytes; when threads is already 1 the second build
  // is skipped.
  if (threads != 1 && pdf::build_compact_pdf(pages, info, 1).bytes != file.bytes) __builtin_trap();
  return 0;
}
