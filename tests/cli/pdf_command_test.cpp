// The pdf subcommand of orvane-ocr, run as a user runs it: real images
// rendered by poppler, the real engine, and the file read back by qpdf and
// pdftotext.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/xref_check.hpp"
#include "pdf_reading.hpp"

namespace {

namespace fs = std::filesystem;
using pdf_test::run_tool;

// Single quotes keep a path with spaces as one shell word; the commands run through a shell, as
// the 2>/dev/null redirect used below shows.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string pdf_command(const std::string& arguments) {
  return std::string("'") + ORVANE_OCR_BINARY + "' pdf " + arguments;
}

// A page of two lines of large Helvetica text, drawn by a minimal PDF that
// pdftoppm renders at 150 dpi into `image` (PNG, or JPEG when it ends so).
void render_text_image(const fs::path& image, const std::string& first, const std::string& second) {
  // Two text lines at 28 points, the second moved 50 points down from the first, start at x 40, y
  // 300 on a 595x400 point page.
  const std::string text =
      "BT /F1 28 Tf 40 300 Td (" + first + ") Tj 0 -50 Td (" + second + ") Tj ET";
  // The objects are numbered 1 to 5 in vector order, which is how the references "2 0 R", "3 0 R",
  // "4 0 R" and "5 0 R" resolve.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 400] /Resources << /Font << /F1 4 0 R >> "
      ">> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
  };
  std::string file = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  // Each offset is taken before the object's header is appended, so it points at "N 0 obj". For
  // example, object 1 starts at offset 9, right after the 9-byte "%PDF-1.4\n".
  for (std::size_t n = 1; n <= objects.size(); ++n) {
    offsets.push_back(file.size());
    file += std::to_string(n) + " 0 obj\n" + objects[n - 1] + "\nendobj\n";
  }
  const std::size_t xref = file.size();
  // "0 6" and /Size 6 cover the free object 0 plus the five objects; adding an object means
  // changing both.
  file += "xref\n0 6\n0000000000 65535 f \n";
  for (const auto offset : offsets) {
    const std::string digits = std::to_string(offset);
    // Offsets are zero-padded to 10 digits, so 9 becomes "0000000009 00000 n ". This keeps each
    // xref entry at the fixed 20 bytes.
    file += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  file += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";

  const fs::path source = image.parent_path() / "source.pdf";
  pdf_test::write_bytes(source, std::vector<std::uint8_t>(file.begin(), file.end()));
  const bool jpeg = image.extension() == ".jpg";
  fs::path stem = image;
  // pdftoppm with -singlefile appends .png or .jpg to the root it is given, so the extension is
  // stripped first.
  stem.replace_extension();
  const auto run = run_tool(std::string("pdftoppm -r 150 -singlefile ") +
                            (jpeg ? "-jpeg" : "-png") + " " + quoted(source) + " " + quoted(stem));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // The helper PDF is deleted, leaving only the rendered images in the shared folder.
  fs::remove(source);
}

std::string page_text(const fs::path& file, int page) {
  // With "-" as the output, pdftotext writes the text of just that one page to standard output.
  const auto run = run_tool("pdftotext -q -enc UTF-8 -f " + std::to_string(page) + " -l " +
                            std::to_string(page) + " " + quoted(file) + " -");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return run.output;
}

// Used to prove that a failed run left no stray or temporary file behind and removed none.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The two images are rendered once and shared by every test in the suite. The folder and
// everything written into it is removed after the last test.
class PdfCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = pdf_test::make_temporary_folder();
    ASSERT_FALSE(folder_.empty());
    render_text_image(folder_ / "first.png", "Searchable scans from Orvane",
                      "The quick brown fox jumps");
    render_text_image(folder_ / "second.jpg", "Second page of the document", "Invoice number 4711");
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  static fs::path folder_;
};

fs::path PdfCommand::folder_;

// The two pages must appear in argument order, with the PNG first and the JPEG second. Each must
// carry its own recognized text layer.
TEST_F(PdfCommand, WritesOneSearchablePageForEachImageInOrder) {
  const fs::path out = folder_ / "document.pdf";
  const auto run =
      run_tool(pdf_command(quoted(folder_ / "first.png") + " " + quoted(folder_ / "second.jpg") +
                           " -o " + quoted(out) + " -l eng"));
  ASSERT_EQ(run.exit_code, 0) << run.output;

  const auto bytes = pdf_test::read_bytes(out);
  EXPECT_TRUE(pdf::check_pdf_structure(bytes));
  // Two page objects, listed in the order the images were given on the command line.
  EXPECT_NE(pdf_test::as_text(bytes).find("<< /Type /Pages /Count 2 /Kids [5 0 R 8 0 R] >>"),
            std::string::npos);
  const auto check = run_tool("qpdf --check " + quoted(out));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  const std::string first = page_text(out, 1);
  EXPECT_NE(first.find("Searchable scans from Orvane"), std::string::npos) << first;
  EXPECT_NE(first.find("quick brown fox"), std::string::npos) << first;
  const std::string second = page_text(out, 2);
  EXPECT_NE(second.find("Second page of the document"), std::string::npos) << second;
  EXPECT_NE(second.find("4711"), std::string::npos) << second;

  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits, so the file must be readable and writable by
  // its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  fs::remove(out);
}

// With --no-text there is no "BT /F1" text object. pdftotext must then find nothing but newlines,
// form feeds and spaces.
TEST_F(PdfCommand, LeavesTextOutWhenAskedTo) {
  const fs::path out = folder_ / "images-only.pdf";
  const auto run =
      run_tool(pdf_command("--no-text -o " + quoted(out) + " " + quoted(folder_ / "first.png")));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto bytes = pdf_test::read_bytes(out);
  EXPECT_TRUE(pdf::check_pdf_structure(bytes));
  EXPECT_EQ(pdf_test::as_text(bytes).find("BT /F1"), std::string::npos);
  EXPECT_EQ(page_text(out, 1).find_first_not_of("\n\f "), std::string::npos);
  fs::remove(out);
}

// Before each case the output is reset to "old". Afterwards its bytes must be unchanged, and the
// folder listing must match, so no partial or temporary file is left and nothing is removed.
TEST_F(PdfCommand, FailsWithoutTouchingAnExistingFile) {
  pdf_test::write_bytes(folder_ / "not-an-image.png", {'h', 'e', 'l', 'l', 'o'});
  const fs::path out = folder_ / "kept.pdf";
  const std::vector<std::uint8_t> old_content = {'o', 'l', 'd'};
  const std::string image = quoted(folder_ / "first.png");
  const struct {
    const char* name;
    std::string arguments;
    int exit_code;
  } cases[] = {
      {"image that cannot be decoded",
       image + " " + quoted(folder_ / "not-an-image.png") + " -o " + quoted(out), 1},
      {"image that does not exist", quoted(folder_ / "missing.png") + " -o " + quoted(out), 1},
      {"folder that does not exist", image + " -o " + quoted(folder_ / "gone" / "x.pdf"), 1},
      {"language that is not installed", image + " -l xyz -o " + quoted(out), 1},
      {"language that is not a code", image + " -l 'eng;rm' -o " + quoted(out), 2},
      {"no output", image, 2},
      {"no image", "-o " + quoted(out), 2},
      {"unknown option", image + " --fast -o " + quoted(out), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_test::write_bytes(out, old_content);
    const auto before = names_in(folder_);
    const auto run = run_tool(pdf_command(c.arguments));
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    // run.output is expected to carry the prefixed error line in every case.
    EXPECT_NE(run.output.find("orvane-ocr pdf: "), std::string::npos) << run.output;
    EXPECT_EQ(pdf_test::read_bytes(out), old_content);
    EXPECT_EQ(names_in(folder_), before);
  }
}

// The words of `orvane-ocr words IMAGE`: text and box in pixels.
struct TsvWord {
  std::string text;
  double left = 0, top = 0, width = 0, height = 0;
};

// The header line is skipped, and only the first five tab-separated fields are read.
std::vector<TsvWord> engine_words(const fs::path& image) {
  const auto run =
      run_tool(std::string("'") + ORVANE_OCR_BINARY + "' words " + quoted(image) + " 2>/dev/null");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<TsvWord> words;
  std::istringstream lines(run.output);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    TsvWord w;
    std::string left, top, width, height;
    std::getline(fields, w.text, '\t');
    std::getline(fields, left, '\t');
    std::getline(fields, top, '\t');
    std::getline(fields, width, '\t');
    std::getline(fields, height, '\t');
    // A row with fewer than five fields leaves height empty and is skipped; std::stod would throw
    // on it.
    if (height.empty()) continue;
    w.left = std::stod(left);
    w.top = std::stod(top);
    w.width = std::stod(width);
    w.height = std::stod(height);
    words.push_back(w);
  }
  return words;
}

// At 150 dpi a 595 by 400 point page renders to 1240 by 834 pixels, since 595*150/72 is about
// 1239.6 and 400*150/72 is about 833.3. Both pages must be stored as 8-bit gray JPEGs at that
// size.
TEST_F(PdfCommand, CompactPutsEachRecognizedWordOverItsPlaceInTheImage) {
  const fs::path out = folder_ / "compact.pdf";
  const auto run =
      run_tool(pdf_command("--compact --resolution 150 " + quoted(folder_ / "first.png") + " " +
                           quoted(folder_ / "second.jpg") + " -o " + quoted(out)));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto bytes = pdf_test::read_bytes(out);
  EXPECT_TRUE(pdf::check_compact_pdf_structure(bytes));
  const auto check = run_tool("qpdf --check " + quoted(out));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  const auto images = run_tool("pdfimages -list " + quoted(out));
  // pdfimages -list prints two header lines, so four lines mean exactly two images.
  EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 4) << images.output;
  const std::regex gray_jpeg(R"( 1240 +834 +gray +1 +8 +jpeg )");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(images.output.begin(), images.output.end(), gray_jpeg),
                    std::sregex_iterator()),
      2)
      << images.output;

  // Page 1 against the engine's own reading of the image, at 72/150 points
  // per pixel.
  const auto expected = engine_words(folder_ / "first.png");
  ASSERT_FALSE(expected.empty());
  const auto boxes = run_tool("pdftotext -q -enc UTF-8 -bbox -f 1 -l 1 " + quoted(out) + " -");
  const std::regex pattern(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<std::smatch> found;
  for (auto it = std::sregex_iterator(boxes.output.begin(), boxes.output.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.push_back(*it);
  }
  // The PDF must hold the same words, in the same order, as the engine reports for the image.
  ASSERT_EQ(found.size(), expected.size()) << boxes.output;
  // 72/150 gives 0.48 points per pixel, so a word at left 100 px is expected near x 48 pt, within
  // 3 points. pdftotext's yMin counts from the top, like the pixel top, so no flip is needed.
  const double scale = 72.0 / 150;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k].text);
    EXPECT_EQ(found[k][5].str(), expected[k].text);
    EXPECT_NEAR(std::stod(found[k][1]), expected[k].left * scale, 3.0);
    EXPECT_NEAR(std::stod(found[k][2]), expected[k].top * scale, 3.0);
    EXPECT_NEAR(std::stod(found[k][3]), (expected[k].left + expected[k].width) * scale, 3.0);
    EXPECT_NEAR(std::stod(found[k][4]), (expected[k].top + expected[k].height) * scale, 3.0);
  }
  const std::string first = page_text(out, 1);
  // The words must read back joined into the two original lines.
  EXPECT_NE(first.find("Searchable scans from Orvane\nThe quick brown fox jumps"),
            std::string::npos)
      << first;
  EXPECT_NE(page_text(out, 2).find("Invoice number 4711"), std::string::npos);
  const auto info = run_tool("pdfinfo " + quoted(out));
  // The title is expected to equal the output file's name without .pdf.
  EXPECT_NE(info.output.find("Title:           compact\n"), std::string::npos) << info.output;
  fs::remove(out);
}

// The text appearance stores one-component, 1-bit CCITT images. The 1240x834 image at 150 dpi maps
// back to 1240*72/150 = 595.2 by 834*72/150 = 400.32 points.
TEST_F(PdfCommand, CompactStoresTextScansAsFaxCodedBlackAndWhite) {
  const fs::path out = folder_ / "text.pdf";
  const auto run = run_tool(pdf_command("--compact --appearance text --no-text " +
                                        quoted(folder_ / "first.png") + " -o " + quoted(out)));
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const auto images = run_tool("pdfimages -list " + quoted(out));
  EXPECT_NE(images.output.find("gray    1   1  ccitt"), std::string::npos) << images.output;
  // The PNG records the 150 dpi it was rendered at: the page gets back the
  // size of the page it was rendered from.
  EXPECT_NE(pdf_test::as_text(pdf_test::read_bytes(out)).find("/MediaBox [0 0 595.2 400.32]"),
            std::string::npos);
  fs::remove(out);
}

// These are usage errors, so each exits 2 and never creates the output. --appearance and
// --resolution are refused without --compact, as are the resolutions 5 and "300dpi".
TEST_F(PdfCommand, CompactRefusesMalformedChoices) {
  const std::string image = quoted(folder_ / "first.png");
  const fs::path out = folder_ / "never.pdf";
  for (const std::string& arguments :
       {"--compact --appearance sepia " + image + " -o " + quoted(out),
        "--compact --resolution 5 " + image + " -o " + quoted(out),
        "--compact --resolution 300dpi " + image + " -o " + quoted(out),
        "--appearance text " + image + " -o " + quoted(out),
        "--resolution 300 " + image + " -o " + quoted(out)}) {
    SCOPED_TRACE(arguments);
    const auto run = run_tool(pdf_command(arguments));
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
