// The compact writer read back by the tools users and mail servers meet:
// poppler's pdftotext and pdfimages, qpdf, and the project's own structure
// check. Word boxes, characters from every Unicode plane, image coding,
// thread independence and hostile pages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "pdf/compact_pdf.hpp"
#include "pdf/text_layer.hpp"
#include "pdf/xref_check.hpp"
#include "pdf_reading.hpp"

namespace {

namespace fs = std::filesystem;
using pdf_test::run_tool;

// Single quotes keep the temporary folder path as one word in the shell command that run_tool
// gets.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Confidence and page, block and paragraph numbers are fixed, so words in these tests differ only
// in text, box and line number; the line number is what groups words into one text line.
ocr::OcrWord word(std::string text, std::uint32_t left, std::uint32_t top, std::uint32_t width,
                  std::uint32_t height, std::uint32_t line) {
  ocr::OcrWord w;
  w.text = std::move(text);
  w.left = left;
  w.top = top;
  w.width = width;
  w.height = height;
  w.confidence = 0.9F;
  w.page_num = 1;
  w.block_num = 1;
  w.par_num = 1;
  w.line_num = line;
  return w;
}

// Light grey paper with darker bands where the words are: what matters here is
// the text layer, the pixels only have to be a page.
std::vector<std::uint8_t> paper(std::uint32_t width, std::uint32_t height, std::size_t channels,
                                std::uint32_t seed = 1) {
  // One value per channel byte, row-major, so index i lies in row i / channels / width.
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * channels);
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // A linear congruential step on the seed, advanced once per byte, so the same seed gives the
    // same pixels on every run and neighbouring channels differ.
    state = state * 1664525u + 1013904223u;
    const std::size_t y = i / channels / width;
    // Rows come in bands of 20: where (y / 20) % 3 is 0 the byte is dark, 40 plus the top 4 bits
    // (40..55), otherwise light, 230 plus the top 3 bits (230..237); for example y = 65 gives band
    // 3 and is dark, y = 25 gives band 1 and is light.
    pixels[i] =
        static_cast<std::uint8_t>((y / 20) % 3 == 0 ? 40 + (state >> 28) : 230 + (state >> 29));
  }
  return pixels;
}

// One word as pdftotext -bbox reports it, in points; the tests compare y_min with the word's top
// row, so y grows downward as in the image.
struct BoxedWord {
  std::string text;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

std::string unescape_xml(std::string text) {
  // "&amp;" is replaced last, so an escaped entity such as "&amp;lt;" turns into "&lt;" and not on
  // into "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    // The search resumes just past the replaced text, so "(a&amp;b)" becomes "(a&b)" in one pass.
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, std::string(entity).size(), plain);
    }
  }
  return text;
}

// Words come back in the order pdftotext writes them; a failing exit code is recorded, but
// whatever output there is still gets parsed.
std::vector<BoxedWord> bbox_words(const fs::path& file) {
  const auto run = run_tool("pdftotext -q -enc UTF-8 -bbox " + quoted(file) + " -");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Groups 1 to 4 are xMin, yMin, xMax and yMax, group 5 the escaped word text.
  const std::regex pattern(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<BoxedWord> words;
  for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    words.push_back(BoxedWord{unescape_xml(m[5]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                              std::stod(m[4])});
  }
  return words;
}

fs::path write_pdf(const fs::path& folder, const std::string& name,
                   const std::vector<std::uint8_t>& bytes) {
  fs::path path = folder / name;
  pdf_test::write_bytes(path, bytes);
  return path;
}

// A file counts as clean only if the project's structure check, qpdf and poppler all accept it;
// qpdf may exit 0 and still print warnings, so its output is searched too.
void expect_clean_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  EXPECT_TRUE(pdf::check_compact_pdf_structure(bytes))
      << pdf::check_compact_pdf_structure(bytes).error();
  const auto qpdf = run_tool("qpdf --check " + quoted(path));
  EXPECT_EQ(qpdf.exit_code, 0) << qpdf.output;
  EXPECT_EQ(qpdf.output.find("WARNING"), std::string::npos) << qpdf.output;
  // Without -q, poppler reports every font or stream it cannot read.
  const auto text = run_tool("pdftotext " + quoted(path) + " /dev/null");
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.output, "") << text.output;
}

// Each test writes into a fresh temporary folder, which is removed with all its files afterwards.
class CompactPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = pdf_test::make_temporary_folder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// Three lines at 150 dpi, words of different heights within a line as an
// engine reports them, with text from every Unicode plane that has
// characters.
struct TextPage {
  // 1240 by 1754 pixels at 150 dpi is 595.2 by 841.92 points.
  std::vector<std::uint8_t> pixels = paper(1240, 1754, 3);
  std::vector<ocr::OcrWord> words = {
      word("Invoice", 150, 200, 210, 48, 1),  word("№4711", 380, 202, 160, 46, 1),
      word("costs", 560, 210, 140, 38, 1),    word("12,50€", 720, 202, 170, 50, 1),
      word("Zażółć", 150, 262, 190, 46, 2),   word("gęślą", 360, 264, 150, 50, 2),
      word("Ελληνικά", 530, 262, 240, 46, 2), word("(a&b)", 790, 262, 120, 48, 2),
      word("𝔘𝔫𝔦𝔠𝔬𝔡𝔢", 150, 324, 230, 46, 3),  word("😀ok", 400, 326, 110, 42, 3),
      word("𠀀𠀁", 530, 322, 90, 48, 3),      word("\U000F0041\U0010FFFD", 640, 324, 80, 44, 3),
  };
  pdf::CompactPage page() const {
    return pdf::CompactPage{pdf::PixelView{pixels, 1240, 1754, pdf::PixelLayout::Rgb},
                            pdf::Appearance::Color, 150, words, 0};
  }
};

TEST_F(CompactPdf, PlacesEveryWordOverItsBoxWithLinesInOrder) {
  const TextPage source;
  const std::vector<pdf::CompactPage> pages = {source.page()};
  // The last argument is the number of threads, which the thread test varies.
  const auto file = pdf::build_compact_pdf(pages, pdf::DocumentInfo{"letter", 0, "Orvane"}, 2);
  ASSERT_TRUE(file.skipped.empty());
  const fs::path path = write_pdf(folder_, "words.pdf", file.bytes);
  expect_clean_file(path, file.bytes);

  // At 150 dpi one pixel is 72/150 = 0.48 points, so "Invoice" at left 150 and top 200 should come
  // back at x 72 and y 96, within 3 points.
  const double scale = 72.0 / 150;
  const double page_height = 1754 * scale;
  const auto found = bbox_words(path);
  ASSERT_EQ(found.size(), source.words.size());
  for (std::size_t k = 0; k < found.size(); ++k) {
    const auto& expected = source.words[k];
    SCOPED_TRACE(expected.text);
    EXPECT_EQ(found[k].text, expected.text);
    EXPECT_NEAR(found[k].x_min, expected.left * scale, 3.0);
    EXPECT_NEAR(found[k].x_max, (expected.left + expected.width) * scale, 3.0);
    EXPECT_NEAR(found[k].y_min, expected.top * scale, 3.0);
    EXPECT_NEAR(found[k].y_max, (expected.top + expected.height) * scale, 3.0);
    // Every box ends above 841.92 points, so no word runs off the bottom of the page.
    EXPECT_LT(found[k].y_max, page_height);
  }

  const auto text = run_tool("pdftotext -q -enc UTF-8 " + quoted(path) + " -");
  // Words of one line are joined by spaces and lines by newlines; the blank line and form feed are
  // how pdftotext ends a page.
  EXPECT_EQ(text.output,
            "Invoice №4711 costs 12,50€\nZażółć gęślą Ελληνικά (a&b)\n"
            "𝔘𝔫𝔦𝔠𝔬𝔡𝔢 😀ok 𠀀𠀁 \U000F0041\U0010FFFD\n\n\f");
}

TEST_F(CompactPdf, FollowsATiltedPageBackOntoTheStoredImage) {
  // The engine read a copy turned by 2 degrees; a word at the page centre
  // stays where it is, the next one moves up on the stored image.
  TextPage source;
  source.words = {word("centre", 560, 850, 120, 40, 1), word("right.", 700, 850, 140, 40, 1)};
  auto page = source.page();
  page.tilt_degrees = 2;
  const std::vector<pdf::CompactPage> pages = {page};
  const auto file = pdf::build_compact_pdf(pages, pdf::DocumentInfo{}, 1);
  const fs::path path = write_pdf(folder_, "tilted.pdf", file.bytes);
  expect_clean_file(path, file.bytes);
  const auto found = bbox_words(path);
  ASSERT_EQ(found.size(), 2u);
  const double scale = 72.0 / 150;
  // The centre of a 1240-wide image lies between pixels 619 and 620, hence (width - 1) / 2.
  const double cx = (1240 - 1.0) / 2;
  const double cy = (1754 - 1.0) / 2;
  const double radians = 2 * 3.14159265358979 / 180;
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& w = source.words[k];
    EXPECT_EQ(found[k].text, w.text);
    // Box centres relative to the image centre: "centre" gives dx 0.5 and dy -6.5, "right." gives
    // dx 150.5 and dy -6.5.
    const double dx = w.left + w.width / 2.0 - cx;
    const double dy = w.top + w.height / 2.0 - cy;
    const double x = cx + std::cos(radians) * dx + std::sin(radians) * dy;
    // Turning by 2 degrees moves "right." from y 870 to about 864.75 pixels while "centre" stays
    // near 870, about 2.5 points apart after scaling.
    const double y = cy - std::sin(radians) * dx + std::cos(radians) * dy;
    EXPECT_NEAR((found[k].x_min + found[k].x_max) / 2, x * scale, 1.0) << w.text;
    EXPECT_NEAR((found[k].y_min + found[k].y_max) / 2, y * scale, 1.0) << w.text;
  }
  // Needs at least 1.5 points between the two bottoms, so a page drawn without the tilt fails.
  EXPECT_LT(found[1].y_max, found[0].y_max - 1.5);
  const auto text = run_tool("pdftotext -q -enc UTF-8 " + quoted(path) + " -");
  EXPECT_EQ(text.output, "centre right.\n\n\f");
}

// Reads a binary PNM (P4, P5 or P6) that pdfimages wrote.
struct Pnm {
  char kind = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> data;
};

Pnm read_pnm(const fs::path& path) {
  const auto bytes = pdf_test::read_bytes(path);
  Pnm pnm;
  std::size_t pos = 0;
  const auto token = [&]() {
    while (pos < bytes.size() && std::isspace(bytes[pos])) ++pos;
    std::string out;
    while (pos < bytes.size() && !std::isspace(bytes[pos])) out += static_cast<char>(bytes[pos++]);
    return out;
  };
  const std::string magic = token();
  // The kind is the digit after "P"; any magic that is not two characters leaves it 0.
  pnm.kind = magic.size() == 2 ? magic[1] : 0;
  pnm.width = std::atoi(token().c_str());
  pnm.height = std::atoi(token().c_str());
  // A P4 bitmap has no maximum value field; P5 and P6 do.
  if (pnm.kind != '4') token();  // maximum value
  // Skips the single whitespace byte that ends the header; the binary pixel data starts right
  // after it.
  ++pos;
  // The std::min keeps the start inside the file, so a cut-off header gives empty data and not a
  // read past the end.
  pnm.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(pos, bytes.size())),
                  bytes.end());
  return pnm;
}

TEST_F(CompactPdf, StoresEachAppearanceWithItsCodingAndItDecodesBack) {
  const std::uint32_t w = 600;
  const std::uint32_t h = 400;
  const auto rgb = paper(w, h, 3, 7);
  const auto gray = paper(w, h, 1, 8);
  const std::vector<pdf::CompactPage> pages = {
      {pdf::PixelView{rgb, w, h, pdf::PixelLayout::Rgb}, pdf::Appearance::Color, 300, {}, 0},
      {pdf::PixelView{rgb, w, h, pdf::PixelLayout::Rgb}, pdf::Appearance::Grayscale, 200, {}, 0},
      {pdf::PixelView{gray, w, h, pdf::PixelLayout::Gray}, pdf::Appearance::Text, 100, {}, 0},
  };
  const auto file = pdf::build_compact_pdf(pages, pdf::DocumentInfo{"scan", 0, "Orvane"}, 3);
  ASSERT_TRUE(file.skipped.empty());
  const fs::path path = write_pdf(folder_, "kinds.pdf", file.bytes);
  expect_clean_file(path, file.bytes);

  const auto list = run_tool("pdfimages -list " + quoted(path));
  ASSERT_EQ(list.exit_code, 0) << list.output;
  // Captures page number, width, height, colour space, components, bits per component and encoding
  // from each row of pdfimages -list.
  const std::regex row(R"(\s+(\d) +\d+ image +(\d+) +(\d+) +(\w+) +(\d) +(\d) +(\w+))");
  std::vector<std::string> rows;
  for (auto it = std::sregex_iterator(list.output.begin(), list.output.end(), row);
       it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    rows.push_back(m[1].str() + " " + m[2].str() + "x" + m[3].str() + " " + m[4].str() + " " +
                   m[5].str() + "x" + m[6].str() + " " + m[7].str());
  }
  // The colour page stays RGB JPEG, the grayscale page made from RGB becomes one-channel JPEG, and
  // the text page becomes a 1-bit fax image.
  EXPECT_EQ(rows, (std::vector<std::string>{"1 600x400 rgb 3x8 jpeg", "2 600x400 gray 1x8 jpeg",
                                            "3 600x400 gray 1x1 ccitt"}));

  // Each page has the image's physical size at its resolution.
  const std::string text = pdf_test::as_text(file.bytes);
  // Page size in points is pixels * 72 / dpi: 600 by 400 at 300 dpi gives 144 by 96, at 200 dpi
  // 216 by 144, at 100 dpi 432 by 288.
  EXPECT_NE(text.find("/MediaBox [0 0 144 96]"), std::string::npos);
  EXPECT_NE(text.find("/MediaBox [0 0 216 144]"), std::string::npos);
  EXPECT_NE(text.find("/MediaBox [0 0 432 288]"), std::string::npos);

  const auto extract = run_tool("pdfimages " + quoted(path) + " " + quoted(folder_ / "img"));
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  const Pnm color = read_pnm(folder_ / "img-000.ppm");
  Pnm grey = read_pnm(folder_ / "img-001.ppm");
  // When pdfimages writes the grey image as a P6 colour file, the first channel of each pixel is
  // kept; shrinking in place works because i never passes 3 * i.
  if (grey.kind == '6') {
    for (std::size_t i = 0; i < grey.data.size() / 3; ++i) grey.data[i] = grey.data[i * 3];
    grey.data.resize(grey.data.size() / 3);
  }
  const Pnm bits = read_pnm(folder_ / "img-002.pbm");
  ASSERT_EQ(color.data.size(), rgb.size());
  ASSERT_EQ(grey.data.size(), std::size_t{w} * h);
  // Bitmap rows are padded to whole bytes: (600 + 7) / 8 = 75 bytes per row.
  ASSERT_EQ(bits.data.size(), std::size_t{(w + 7) / 8} * h);
  double color_error = 0;
  // Both bytes are promoted to int before subtracting, so the difference can be negative and
  // std::abs sees its true size; JPEG is lossy, so only the mean error is bounded.
  for (std::size_t i = 0; i < rgb.size(); ++i) color_error += std::abs(color.data[i] - rgb[i]);
  EXPECT_LT(color_error / rgb.size(), 12.0);
  double grey_error = 0;
  for (std::size_t i = 0; i < grey.data.size(); ++i) {
    const auto* p = &rgb[i * 3];
    // The grayscale page was made from the RGB buffer, so its pixels are compared with pdf::luma
    // of the source colours.
    grey_error += std::abs(grey.data[i] - pdf::luma(p[0], p[1], p[2]));
  }
  EXPECT_LT(grey_error / grey.data.size(), 12.0);
  // The fax coding is lossless: every pixel is the threshold of its grey.
  std::size_t wrong = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Bit 7 of each byte is the leftmost pixel, and in a PBM a set bit is black.
      const bool black = (bits.data[y * ((w + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
      if (black != (gray[y * w + x] < pdf::kBilevelThreshold)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(CompactPdf, GivesIdenticalBytesWhateverTheThreadCount) {
  const TextPage first;
  const auto second_pixels = paper(300, 500, 4, 3);
  // A mix of RGB and RGBA sources, all three appearances, a page repeated and a page with
  // resolution 0, so all the work split between threads is covered.
  std::vector<pdf::CompactPage> pages = {
      first.page(),
      {pdf::PixelView{second_pixels, 300, 500, pdf::PixelLayout::Rgba}, pdf::Appearance::Text, 0,
       first.words, 0},
      first.page(),
      {pdf::PixelView{second_pixels, 300, 500, pdf::PixelLayout::Rgba},
       pdf::Appearance::Grayscale,
       75,
       {},
       1.5}};
  const pdf::DocumentInfo info{"same", 1765000000, "Orvane"};
  const auto one = pdf::build_compact_pdf(pages, info, 1);
  // Zero threads is included next to 2, 3 and 8; every count must give exactly the bytes of the
  // single-threaded run.
  for (const unsigned threads : {0u, 2u, 3u, 8u}) {
    EXPECT_EQ(pdf::build_compact_pdf(pages, info, threads).bytes, one.bytes) << threads;
  }
}

TEST_F(CompactPdf, WritesTheDocumentInformation) {
  const auto pixels = paper(100, 100, 3);
  const std::vector<pdf::CompactPage> pages = {
      {pdf::PixelView{pixels, 100, 100, pdf::PixelLayout::Rgb},
       pdf::Appearance::Color,
       300,
       {},
       0}};
  // 2025-12-12 13:45:38 UTC
  const auto file = pdf::build_compact_pdf(
      pages, pdf::DocumentInfo{pdf::document_title("/home/ana/Scans/Rechnung März.pdf"), 1765547138,
                               "Orvane"});
  const fs::path path = write_pdf(folder_, "info.pdf", file.bytes);
  expect_clean_file(path, file.bytes);
  // TZ=UTC makes pdfinfo print the creation time in UTC, the zone the expected string is written
  // in.
  const auto info = run_tool("TZ=UTC pdfinfo -isodates " + quoted(path));
  EXPECT_NE(info.output.find("Title:           Rechnung März\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Producer:        Orvane\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("CreationDate:    2025-12-12T13:45:38"), std::string::npos)
      << info.output;
  // Only the last extension is dropped; a name that starts with a dot or has no dot is kept whole.
  EXPECT_EQ(pdf::document_title("scan.2.pdf"), "scan.2");
  EXPECT_EQ(pdf::document_title(".hidden"), ".hidden");
  EXPECT_EQ(pdf::document_title("noext"), "noext");
}

TEST_F(CompactPdf, LeavesOutHostilePagesAndWordsButAlwaysWritesAWholeFile) {
  const auto good = paper(200, 100, 3);
  const auto wide = paper(65501, 1, 3);
  // One byte short of 200 * 100 * 3, so the size check has to be exact.
  const std::vector<std::uint8_t> short_buffer(200 * 100 * 3 - 1, 0);
  const std::vector<ocr::OcrWord> stray = {
      word("inside", 10, 10, 50, 20, 1),
      word("beyond", 500, 500, 40, 20, 1),                 // wholly outside: dropped
      word("edge", 180, 90, 4000000000u, 4000000000u, 2),  // clipped to the image
      word("", 10, 10, 10, 10, 3),                         // nothing to place
      word("\x01\x02", 10, 10, 10, 10, 3),                 // control characters only
      word("bad\xff\xfe", 10, 40, 60, 20, 4),              // not UTF-8
  };
  // Pages 0 to 2 are dropped for the reasons listed below; page 3 (resolution 0, stray words, NaN)
  // and page 4 (the wide image as a 1 dpi fax page) must survive.
  const std::vector<pdf::CompactPage> pages = {
      {pdf::PixelView{good, 0, 100, pdf::PixelLayout::Rgb}, pdf::Appearance::Color, 300, {}, 0},
      {pdf::PixelView{short_buffer, 200, 100, pdf::PixelLayout::Rgb},
       pdf::Appearance::Color,
       300,
       {},
       0},
      {pdf::PixelView{wide, 65501, 1, pdf::PixelLayout::Rgb}, pdf::Appearance::Color, 300, {}, 0},
      {pdf::PixelView{good, 200, 100, pdf::PixelLayout::Rgb}, pdf::Appearance::Color, 0, stray,
       std::nan("")},
      {pdf::PixelView{wide, 65501, 1, pdf::PixelLayout::Rgb}, pdf::Appearance::Text, 1, {}, 0},
  };
  // A title that is not UTF-8, a negative time and an empty producer must still give a file that
  // passes every check.
  const auto file = pdf::build_compact_pdf(pages, pdf::DocumentInfo{"\xff", -5, ""}, 2);
  EXPECT_EQ(file.skipped,
            (std::vector<pdf::SkippedPage>{{0, "the page has no pixels"},
                                           {1, "the pixel buffer does not match the image size"},
                                           {2, "the image is too large for JPEG"}}));
  const fs::path path = write_pdf(folder_, "hostile.pdf", file.bytes);
  expect_clean_file(path, file.bytes);
  const std::string text = pdf_test::as_text(file.bytes);
  // Two of the five pages remain, pages 3 and 4.
  EXPECT_NE(text.find("/Type /Pages /Count 2 "), std::string::npos);
  // The wide fax page is kept inside the largest page side readers accept.
  EXPECT_NE(text.find("/MediaBox [0 0 14400 0.22]"), std::string::npos);
  // An unknown resolution fits the page to A4.
  EXPECT_NE(text.find("/MediaBox [0 0 595 297.5]"), std::string::npos);

  const auto found = bbox_words(path);
  std::vector<std::string> texts;
  texts.reserve(found.size());
  for (const auto& w : found) texts.push_back(w.text);
  // "beyond" lies wholly outside, the empty and control-only words are left out, and each invalid
  // byte of "bad" becomes U+FFFD; "bad" at top 40 is read before "edge" at top 90.
  EXPECT_EQ(texts, (std::vector<std::string>{"inside", "bad\uFFFD\uFFFD", "edge"}));
  for (const auto& w : found) {
    // "edge" was given a size of four billion pixels, yet its box must end at the page edge plus
    // half a point.
    EXPECT_LE(w.x_max, 595.5) << w.text;
    EXPECT_LE(w.y_max, 298) << w.text;
  }
}

TEST(CharacterIds, NumbersCharactersInCodePointOrderAndSharesTheRestPastTheLimit) {
  // Ids start at 1 and follow code point order among distinct characters: space, a, z, then the
  // emoji; the second "z" adds nothing, so there are 4.
  const pdf::CharacterIds ids(U"zaz\U0001F600 ");
  EXPECT_EQ(ids.count(), 4u);
  EXPECT_EQ(ids.id(U' '), 1);
  EXPECT_EQ(ids.id(U'a'), 2);
  EXPECT_EQ(ids.id(U'z'), 3);
  EXPECT_EQ(ids.id(U'\U0001F600'), 4);
  // The ToUnicode map writes characters above U+FFFF as UTF-16 surrogate pairs.
  EXPECT_NE(ids.to_unicode_cmap().find("<0004> <D83DDE00>"), std::string::npos);

  std::u32string many;
  // 70000 distinct characters, more than the limit allows.
  for (char32_t c = 0x20000; c < 0x20000 + 70000; ++c) many += c;
  const pdf::CharacterIds capped(many);
  EXPECT_EQ(capped.count(), pdf::CharacterIds::kMaxCharacterIds);
  // Characters past the limit share the id of U+FFFD, while earlier ones keep ids of their own.
  EXPECT_EQ(capped.id(0x20000 + 69999), capped.id(0xFFFD));
  EXPECT_NE(capped.id(0x20000), capped.id(0xFFFD));
  // Two bytes per glyph id, for ids 0 up to the limit.
  EXPECT_EQ(capped.cid_to_gid_map().size(), 2 * (pdf::CharacterIds::kMaxCharacterIds + 1));

  // Control characters, tab included, are dropped; an encoded surrogate (3 bytes) and a sequence
  // above U+10FFFF (4 bytes) give one U+FFFD per byte, 7 in all.
  EXPECT_EQ(pdf::text_characters("a\x01\tb\xC3\xA9\xED\xA0\x80\xF4\x90\x80\x80"),
            U"ab\u00E9\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}

}  // namespace
