// Real words through a real scanner: SANE's pnm backend reads a page of
// printed text from this test's own file, the service delivers it as a PNG
// and the recognition engine reads the words back. The fixture adds the
// backend only when ORVANE_FIXTURE_SANE_PNM is set (ctest sets it for this
// test), because its two devices would change every other test's scanner
// list.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "devices/sane/sane_scanner.hpp"
#include "ocr/recognize.hpp"
#include "service_test.hpp"
#ifdef ORVANE_SCANNED_TEXT_PAGE_OPTIONS
#include <cmath>

#include "scan/image_codec.hpp"
#include "scan/scan_options.hpp"
#include "scan/scanned_paper.hpp"
#endif

namespace orvane_test {
namespace {

using devices::BatchEnd;
using devices::ColorMode;
using devices::PaperSource;

constexpr const char* kScanner = "pnm:0";

// An A4 page at 150 dpi with lines of printed text.
QImage printed_page(const QStringList& lines) {
  QImage page(1240, 1754, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  QFont font("DejaVu Sans");
  font.setPixelSize(44);
  painter.setFont(font);
  painter.setPen(Qt::black);
  int y = 200;
  for (const QString& line : lines) {
    painter.drawText(120, y, line);
    y += 90;
  }
  painter.end();
  return page;
}

std::vector<std::string> words_on(const devices::Bytes& png) {
  const QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()));
  EXPECT_FALSE(image.isNull());
  std::vector<std::string> words;
  auto result = ocr::recognize_image(image, "eng");
  EXPECT_TRUE(result.ok());
  if (!result.ok()) return words;
  for (const auto& word : result->words) words.push_back(word.text);
  return words;
}

bool has_word(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

class ScannedText : public testing::Test {
 protected:
  void SetUp() override {
    file_ = fixture().value("ORVANE_FIXTURE_PNM_FILE");
    if (file_.empty()) GTEST_SKIP() << "needs ORVANE_FIXTURE_SANE_PNM=1 (set by ctest)";
    devices::SystemSettings settings = test_settings();
    settings.scanning.device_defaults.push_back({kScanner, {"filename", file_}});
    service_ = devices::make_system_service(settings);
  }

  void put_in_scanner(const QStringList& lines) {
    ASSERT_TRUE(printed_page(lines).save(QString::fromStdString(file_), "PPM"));
  }

  // The one page a flatbed scan on `scanner` gives; none when the scan did
  // not end well with exactly one page.
  std::optional<devices::Bytes> scan_one_page(const std::string& scanner) {
    std::vector<devices::Bytes> scanned;
    devices::ScanBatchEvents events;
    events.page = [&](devices::Bytes png) { scanned.push_back(std::move(png)); };
    const auto outcome =
        service_->scan_batch(scanner, {150, ColorMode::Color, PaperSource::Flatbed}, events);
    EXPECT_EQ(outcome.end, BatchEnd::Finished) << outcome.error;
    EXPECT_EQ(scanned.size(), 1u);
    if (outcome.end != BatchEnd::Finished || scanned.size() != 1) return std::nullopt;
    return std::move(scanned.front());
  }

  std::string file_;
  devices::ServicePtr service_;
};

TEST_F(ScannedText, EachPressReadsThePageInTheScannerAndItsWordsAreRecognized) {
  auto scanners = service_->scanners();
  ASSERT_TRUE(scanners.ok()) << scanners.error();
  EXPECT_TRUE(std::any_of(scanners->begin(), scanners->end(),
                          [](const devices::Scanner& s) { return s.id == kScanner; }));

  const struct {
    QStringList lines;
    std::vector<std::string> expected;
  } pages[] = {
      {{"Invoice number 4711", "Payment within thirty days"}, {"Invoice", "Payment", "thirty"}},
      {{"Meeting notes from Tuesday", "Garden printer moved upstairs"},
       {"Meeting", "Tuesday", "Garden", "upstairs"}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.lines.join(" / ").toStdString());
    put_in_scanner(page.lines);
    const auto scanned = scan_one_page(kScanner);
    ASSERT_TRUE(scanned);
    const std::vector<std::string> words = words_on(*scanned);
    for (const std::string& word : page.expected) EXPECT_TRUE(has_word(words, word)) << word;
  }
}

// One service, two scanners in turn and back again, as a user who switches
// scanners in the scan view without restarting the app.
TEST_F(ScannedText, TwoScannersScanOneAfterTheOther) {
  auto scanners = service_->scanners();
  ASSERT_TRUE(scanners.ok()) << scanners.error();
  const auto test_scanner =
      std::find_if(scanners->begin(), scanners->end(),
                   [](const devices::Scanner& s) { return s.id.starts_with("test:"); });
  ASSERT_NE(test_scanner, scanners->end());
  const std::string other = test_scanner->id;
  put_in_scanner({"Letter from the second scanner"});

  for (const std::string& scanner : {other, std::string(kScanner), other}) {
    SCOPED_TRACE(scanner);
    const auto scanned = scan_one_page(scanner);
    ASSERT_TRUE(scanned);
    // The page comes from the scanner asked for: only the file scanner holds
    // the letter.
    EXPECT_EQ(has_word(words_on(*scanned), "Letter"), scanner == kScanner);
  }
}

TEST_F(ScannedText, AFileScannerHasNoFeeder) {
  put_in_scanner({"One page only"});
  const auto outcome =
      service_->scan_batch(kScanner, {150, ColorMode::Color, PaperSource::Feeder}, {});
  EXPECT_EQ(outcome.end, BatchEnd::Failed);
  EXPECT_EQ(outcome.error, "This scanner has no document feeder.");
}

#ifdef ORVANE_SCANNED_TEXT_PAGE_OPTIONS
// The page options on what the scanner delivers: a blank sheet with scanner
// noise is left out, a sheet with one short line is kept, and a letter put
// in 2 degrees askew comes back level.
TEST_F(ScannedText, BlankSheetsAreLeftOutAndAskewSheetsComeBackLevel) {
  const auto through_scanner = [&](const QImage& sheet) {
    EXPECT_TRUE(sheet.save(QString::fromStdString(file_), "PPM"));
    std::vector<devices::Bytes> scanned;
    devices::ScanBatchEvents events;
    events.page = [&](devices::Bytes png) { scanned.push_back(std::move(png)); };
    const auto outcome =
        service_->scan_batch(kScanner, {150, ColorMode::Color, PaperSource::Flatbed}, events);
    EXPECT_EQ(outcome.end, BatchEnd::Finished) << outcome.error;
    EXPECT_EQ(scanned.size(), 1u);
    if (scanned.empty()) return scan::RgbaImage{};
    return scan::to_rgba(scan::decode_image(scanned.front()).value());
  };
  const scan::PageOptions both{true, true};
  const scantest::Paper paper{150, Qt::white};

  const struct {
    const char* name;
    QStringList lines;
    bool blank;
  } sheets[] = {{"a blank sheet", {}, true}, {"one short line", {"Signed, J. Doe"}, false}};
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    const scan::RgbaImage page =
        through_scanner(scantest::scanned(scantest::printed(paper, sheet.lines, 12), 21));
    ASSERT_EQ(page.width, 1240u);
    EXPECT_EQ(scan::prepare_page(page, both).blank, sheet.blank);
  }

  const scan::RgbaImage askew =
      through_scanner(scantest::scanned(scantest::printed(paper, scantest::kLetter, 12, 2.0), 22));
  ASSERT_FALSE(askew.pixels.empty());
  EXPECT_GT(std::abs(scantest::fine_tilt(askew)), 1.5);
  const scan::PreparedPage level = scan::prepare_page(askew, both);
  EXPECT_FALSE(level.blank);
  EXPECT_TRUE(level.straightened);
  EXPECT_LT(std::abs(scantest::fine_tilt(level.image)), 0.2);
}
#endif

}  // namespace
}  // namespace orvane_test
