// "Save document" in both PDF qualities, through the whole flow on the
// in-memory service and the real recognition engine.

#include <gtest/gtest.h>

#include <QTransform>
#include <cmath>
#include <regex>

#include "pdf/pdf_page.hpp"
#include "pdf/searchable_pdf.hpp"
#include "scan/page_words.hpp"
#include "scan/save.hpp"
#include "scan/save_format.hpp"
#include "scan/stored_page.hpp"
#include "scan_fixture.hpp"
#include "temp_folder.hpp"
#include "text_page.hpp"

namespace scan {
namespace {

using scantest::read_bytes;
using scantest::run_command;
using scantest::TempFolder;

struct BoxedWord {
  std::string text;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

struct PdfPageWords {
  double width = 0, height = 0;
  std::vector<BoxedWord> words;
};

// Every page of the file as pdftotext -bbox reads it.
std::vector<PdfPageWords> bbox_pages(const std::string& path) {
  const auto run = run_command("pdftotext -q -enc UTF-8 -bbox '" + path + "' -");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::regex page_pattern(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  const std::regex word_pattern(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfPageWords> pages;
  std::istringstream lines(run.output);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, page_pattern)) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty() && std::regex_search(line, m, word_pattern)) {
      pages.back().words.push_back(
          {m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
  }
  return pages;
}

// pdfimages -list: one line per image, "page width height color bpc enc".
std::vector<std::string> image_list(const std::string& path) {
  const auto run = run_command("pdfimages -list '" + path + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  std::vector<std::string> rows;
  std::istringstream lines(run.output);
  std::string line;
  std::getline(lines, line);  // heading
  std::getline(lines, line);  // rule
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, type, width, height, color, comp, bpc, enc;
    fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
    std::string row = page;
    for (const std::string* field : {&width, &height, &color, &bpc, &enc}) row += " " + *field;
    rows.push_back(std::move(row));
  }
  return rows;
}

struct Saving : scantest::Fixture {
  TempFolder folder;

  void choose(const std::string& id, std::size_t index) {
    ASSERT_TRUE(ui::select(view(), id, index)) << id;
  }
  void scan_with(std::size_t resolution, std::size_t color) {
    if (state().current_page_view) press("orvane.scan.again");
    choose("orvane.scan.resolution", resolution);
    choose("orvane.scan.color", color);
    scan_page();
  }
  std::size_t shown_pdf_choice() {
    const auto* group =
        dynamic_cast<const ui::ToggleGroup*>(ui::find_control(view(), std::string(kPdfChoiceId)));
    EXPECT_NE(group, nullptr);
    return group ? group->selected.get() : SIZE_MAX;
  }
  app::Notice save_document(const std::string& path) {
    press("orvane.scan.save-document");
    picker->answer(platform::PickedPath{path});
    EXPECT_TRUE(pump_until([&] { return !state().save_picker; }));
    state().notice.reset();
    EXPECT_TRUE(pump_until([&] { return state().notice.has_value(); }));
    return state().notice.value_or(app::Notice{});
  }
};

const QStringList kLines{"Invoice 4711 paid", "Total 128 euros"};

// Each word the engine read lies in the file over its box in the image,
// scaled to the page by the scan resolution.
void expect_words_over_their_boxes(const PdfPageWords& found, const app::PageWords& read,
                                   double dpi) {
  ASSERT_FALSE(read.words.empty());
  const double scale = 72.0 / dpi;
  std::size_t next = 0;
  for (const ocr::OcrWord& word : read.words) {
    SCOPED_TRACE(word.text);
    ASSERT_LT(next, found.words.size());
    const BoxedWord& box = found.words[next++];
    EXPECT_EQ(box.text, word.text);
    EXPECT_NEAR(box.x_min, word.left * scale, 3);
    EXPECT_NEAR(box.x_max, (word.left + word.width) * scale, 3);
    EXPECT_NEAR(box.y_max, (word.top + word.height) * scale, 3);
  }
  EXPECT_EQ(next, found.words.size());
}

TEST(CompactSave, EachPageKeepsItsAppearanceResolutionAndWords) {
  Saving s;
  s.service->scanned_image = scantest::text_page_png(kLines);
  s.open_scan();
  // 300 dpi colour, 150 dpi grey, 600 dpi "Text".
  s.scan_with(1, 0);
  s.scan_with(0, 1);
  s.scan_with(2, 2);
  EXPECT_EQ(s.shown_pdf_choice(), 0u) << "full quality is the default";
  s.choose(std::string(kPdfChoiceId), 1);
  std::vector<app::ScannedPage> pages = s.state().scanned_pages;
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& page : pages) ASSERT_TRUE(page.words);

  const std::string path = s.folder / "Letter";
  EXPECT_EQ(s.save_document(path),
            (app::Notice{"Scanned document saved", "Saved Letter.pdf.", true}));
  const auto check = run_command("qpdf --check '" + path + ".pdf'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  // The clean grey page is smaller without loss ("image" is Flate).
  EXPECT_EQ(image_list(path + ".pdf"),
            (std::vector<std::string>{"1 900 300 rgb 8 jpeg", "2 900 300 gray 8 image",
                                      "3 900 300 gray 1 ccitt"}));
  const auto found = bbox_pages(path + ".pdf");
  ASSERT_EQ(found.size(), 3u);
  const double dpi[] = {300, 150, 600};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(found[i].width, 900 * 72 / dpi[i], 0.01);
    EXPECT_NEAR(found[i].height, 300 * 72 / dpi[i], 0.01);
    expect_words_over_their_boxes(found[i], *pages[i].words, dpi[i]);
  }
  const auto info = run_command("pdfinfo '" + path + ".pdf'");
  EXPECT_NE(info.output.find("Title:           Letter\n"), std::string::npos) << info.output;

  // The written pages leave; the choice stays for the next document.
  EXPECT_TRUE(s.state().scanned_pages.empty());
  s.scan_page();
  EXPECT_EQ(s.shown_pdf_choice(), 1u);
}

// A page scanned sideways and turned upright: the words read before the
// turn no longer match the image, so they go with the text and come back
// with the next reading, of the upright page.
TEST(CompactSave, ARotatedPageIsSavedWithTheWordsOfItsNewImage) {
  Saving s;
  const QImage sideways =
      scantest::text_page(kLines).transformed(QTransform().rotate(-90), Qt::FastTransformation);
  s.service->scanned_image = scan::encode_png(scan::to_rgba(sideways)).value();
  s.open_scan();
  s.scan_page();
  s.press("orvane.scan.rotate");
  const app::ScannedPage& page = s.state().scanned_pages[0];
  EXPECT_FALSE(page.words);
  ASSERT_EQ(page.width, 900u);

  // Saved now, the upright page has no text layer and the file is sound.
  SaveContent content;
  content.kind = app::SaveKind::Document;
  content.compact = true;
  content.pages.push_back(DocumentPage{page.pixels, page.encoded_image, page.width, page.height, "",
                                       page.words, page.color_mode, page.resolution_dpi});
  auto bytes = content_bytes(content);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  scantest::write_bytes(s.folder / "stale.pdf",
                        std::string(bytes.value()->begin(), bytes.value()->end()));
  EXPECT_EQ(run_command("qpdf --check '" + (s.folder / "stale.pdf") + "'").status, 0);
  const auto stale = bbox_pages(s.folder / "stale.pdf");
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_TRUE(stale[0].words.empty());

  s.press("orvane.scan.recognize");
  ASSERT_TRUE(s.pump_until([&] { return !s.state().scanned_pages[0].recognition_running; }));
  const app::ScannedPage upright = s.state().scanned_pages[0];
  ASSERT_TRUE(upright.words);
  s.choose(std::string(kPdfChoiceId), 1);
  const std::string path = s.folder / "Upright.pdf";
  EXPECT_EQ(s.save_document(path).title, "Scanned document saved");
  const auto found = bbox_pages(path);
  ASSERT_EQ(found.size(), 1u);
  expect_words_over_their_boxes(found[0], *upright.words, 300);
  std::string text;
  for (const auto& word : found[0].words) text += word.text + " ";
  EXPECT_EQ(text, "Invoice 4711 paid Total 128 euros ");
}

// Choosing compact and back changes nothing in the full-quality file: it is
// the exact writer's output for the pages, byte for byte.
TEST(CompactSave, FullQualityStaysTheExactWriter) {
  Saving s;
  s.service->scanned_image = scantest::text_page_png({"Receipt"});
  s.open_scan();
  s.scan_with(1, 0);
  s.scan_with(0, 2);
  s.choose(std::string(kPdfChoiceId), 1);
  s.choose(std::string(kPdfChoiceId), 0);
  std::vector<pdf::PdfPage> expected;
  for (const auto& page : s.state().scanned_pages) {
    // Only the page under review holds its pixels; the others are decoded.
    const platform::SharedBytes pixels = full_pixels(page).value();
    expected.push_back(pdf::PdfPage{pdf::rgb_from_rgba(*pixels, page.width, page.height),
                                    page.recognized_text.value_or(""), page.width, page.height});
  }
  const std::string path = s.folder / "Exact.pdf";
  EXPECT_EQ(s.save_document(path).title, "Scanned document saved");
  EXPECT_EQ(read_bytes(path), pdf::build_searchable_pdf(expected));
}

// A page the compact writer cannot store fails the save, names the page and
// the way out, and drops no page.
TEST(CompactSave, APageItCannotStoreFailsTheWholeSave) {
  Saving s;
  s.open_scan();
  s.scan_page();
  s.scan_with(1, 0);
  // A pixel buffer that does not match its size (no flow makes one).
  s.state().scanned_pages[1].width += 1;
  s.choose(std::string(kPdfChoiceId), 1);
  const std::string path = s.folder / "Broken.pdf";
  EXPECT_EQ(s.save_document(path),
            (app::Notice{"Could not save scanned document",
                         "Page 2 cannot be stored in a compact file. Choose \"Full quality\", "
                         "then save again.",
                         false}));
  EXPECT_EQ(s.state().scanned_pages.size(), 2u);
  EXPECT_TRUE(scantest::names_in(s.folder.path()).empty());
}

}  // namespace
}  // namespace scan
