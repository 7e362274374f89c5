// Pages at rest keep only their files: the page under review has its full
// pixels, decoded from the file when it comes up; every other page gives
// them up, and the workers decode what they need. What a page shows, saves
// and reads does not depend on whether it held its pixels.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "scan/deferred_png.hpp"
#include "scan/document.hpp"
#include "scan/image_codec.hpp"
#include "scan/recognition.hpp"
#include "scan/save.hpp"
#include "scan/stored_page.hpp"
#include "scan_fixture.hpp"

namespace scan {
namespace {

using scantest::numbered_image;
using scantest::png_of;

platform::SharedBytes bytes_of(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

TEST(StoredPage, FullPixelsComeFromThePageOrItsFile) {
  const RgbaImage image = numbered_image(12, 7);
  const platform::SharedBytes held = bytes_of(image.pixels);
  const platform::SharedBytes png = bytes_of(png_of(image));
  const platform::SharedBytes jpeg = [&] {
    QByteArray out;
    QBuffer buffer(&out);
    const QImage q(image.pixels.data(), 12, 7, qsizetype{12} * 4, QImage::Format_RGBA8888);
    EXPECT_TRUE(q.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 95));
    return bytes_of(std::vector<std::uint8_t>(out.begin(), out.end()));
  }();
  const platform::SharedBytes later = encode_png_later(held, 12, 7);

  // Held pixels are the page's own buffer; no file is read for them.
  auto same = full_pixels(held, bytes_of({1, 2, 3}), 12, 7);
  ASSERT_TRUE(same);
  EXPECT_EQ(same.value(), held);
  // The scanner's PNG and the PNG of an edit (waited for) give the pixels.
  for (const auto& file : {png, later}) {
    auto decoded = full_pixels(nullptr, file, 12, 7);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded.value(), image.pixels);
  }
  // A JPEG from the scanner decodes too (as whatever the decoder makes of it).
  auto from_jpeg = full_pixels(nullptr, jpeg, 12, 7);
  ASSERT_TRUE(from_jpeg) << from_jpeg.error();
  EXPECT_EQ(from_jpeg.value()->size(), 12u * 7 * 4);
  // Nothing to decode is no pixels, as before.
  for (const auto& nothing : {platform::SharedBytes(), bytes_of({})}) {
    auto none = full_pixels(nullptr, nothing, 12, 7);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none.value());
  }
  // A file that is not an image, or not the page's size, is an error.
  const struct {
    const char* name;
    platform::SharedBytes file;
    std::uint32_t width;
  } bad[] = {{"not an image", bytes_of({'n', 'o', 'p', 'e'}), 12}, {"another size", png, 13}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    auto failed = full_pixels(nullptr, c.file, c.width, 7);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("the page image could not be read: ", 0), 0u) << failed.error();
  }
}

TEST(StoredPage, OnlyPixelsThatTheFileGivesBackAreDropped) {
  const RgbaImage image = numbered_image(8, 8);
  const auto page_with = [&](platform::SharedBytes file) {
    app::ScannedPage page;
    page.pixels = bytes_of(image.pixels);
    page.width = page.height = 8;
    page.encoded_image = std::move(file);
    return page;
  };
  // The scanner's file: dropped.
  app::ScannedPage scanned = page_with(bytes_of(png_of(image)));
  release_pixels(scanned);
  EXPECT_FALSE(scanned.pixels);
  // No file at all: the pixels are all there is.
  app::ScannedPage bare = page_with(bytes_of({}));
  release_pixels(bare);
  EXPECT_TRUE(bare.pixels);
  // An edit's PNG that failed: the pixels are kept, nothing is lost.
  app::ScannedPage failed = page_with(encode_png_later(bytes_of({1, 2}), 8, 8));
  EXPECT_FALSE(resolve_encoded_image(failed.encoded_image));
  release_pixels(failed);
  EXPECT_TRUE(failed.pixels);
  // An edit's PNG once made: dropped.
  app::ScannedPage edited = page_with(encode_png_later(bytes_of(image.pixels), 8, 8));
  ASSERT_TRUE(resolve_encoded_image(edited.encoded_image));
  release_pixels(edited);
  EXPECT_FALSE(edited.pixels);
}

std::vector<bool> holding_pixels(const app::State& state) {
  std::vector<bool> out;
  for (const auto& page : state.scanned_pages) out.push_back(page.pixels != nullptr);
  return out;
}

TEST(StoredPage, OnlyThePageUnderReviewHoldsItsPixels) {
  scantest::Fixture f;
  f.service->batch_pages = {png_of(numbered_image(40, 30)), png_of(numbered_image(41, 30)),
                            png_of(numbered_image(42, 30))};
  f.open_scan();
  ASSERT_TRUE(ui::select(f.view(), "orvane.scan.source", 1));
  f.press("orvane.scan.start");
  ASSERT_TRUE(f.pump_until([&] { return !f.state().scan_in_progress; }));
  ASSERT_EQ(f.state().scanned_pages.size(), 3u);
  EXPECT_EQ(holding_pixels(f.state()), (std::vector<bool>{true, false, false}));
  ASSERT_TRUE(f.state().current_page_view);
  EXPECT_EQ(*f.state().current_page_view->pixels, numbered_image(40, 30).pixels);

  // The next page is decoded from its file; the one left gives its pixels up.
  f.press("orvane.scan.next");
  EXPECT_EQ(holding_pixels(f.state()), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(f.state().current_page_view->pixels, f.state().scanned_pages[1].pixels);
  EXPECT_EQ(*f.state().current_page_view->pixels, numbered_image(41, 30).pixels);
  EXPECT_FALSE(f.state().notice);

  // A rotation works on the decoded pixels; the edited page keeps its new
  // pixels while its PNG is made, and gives them up once it is made.
  f.press("orvane.scan.rotate");
  EXPECT_EQ(f.state().scanned_pages[1].width, 30u);
  ASSERT_TRUE(resolve_encoded_image(f.state().scanned_pages[1].encoded_image));
  f.press("orvane.scan.again");
  EXPECT_EQ(holding_pixels(f.state()), (std::vector<bool>{false, false, false}));
  auto turned = full_pixels(f.state().scanned_pages[1]);
  ASSERT_TRUE(turned);
  EXPECT_EQ(*turned.value(), rotate_clockwise(view_of(numbered_image(41, 30))).pixels);
}

// The same document saved from pages holding their pixels and from pages
// holding only their files: the same bytes, in both kinds of PDF.
TEST(StoredPage, DocumentsAreTheSameWithoutHeldPixels) {
  std::vector<DocumentPage> held;
  std::vector<DocumentPage> files;
  for (const std::uint32_t width : {40u, 52u}) {
    const RgbaImage image = numbered_image(width, 30);
    const platform::SharedBytes file = bytes_of(png_of(image));
    held.push_back(DocumentPage{bytes_of(image.pixels), file, width, 30, "words"});
    files.push_back(DocumentPage{nullptr, file, width, 30, "words"});
  }
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "full quality");
    SaveContent content;
    content.kind = app::SaveKind::Document;
    content.compact = compact;
    content.title = "Stored";
    content.creation_time = 1700000000;
    content.pages = held;
    auto from_pixels = content_bytes(content);
    content.pages = files;
    auto from_files = content_bytes(content);
    ASSERT_TRUE(from_pixels && from_files);
    EXPECT_EQ(*from_files.value(), *from_pixels.value());

    // A page whose file cannot be read stops the save and is named.
    content.pages[1].identity = bytes_of({'b', 'a', 'd'});
    auto failed = content_bytes(content);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              "Page 2 could not be read. Remove it or scan it again, then save again.");
  }
}

TEST(StoredPage, APageWhoseFileCannotBeReadStaysInTheDocument) {
  scantest::Fixture f;
  f.open_scan();
  f.scan_page();
  f.press("orvane.scan.again");
  f.scan_page();
  app::State& state = f.state();
  const platform::SharedBytes bad = bytes_of({'b', 'a', 'd'});
  state.scanned_pages[0].encoded_image = bad;
  state.scanned_pages[0].pixels.reset();
  f.press("orvane.scan.previous");
  ASSERT_TRUE(state.notice);
  EXPECT_EQ(state.notice->title, "Could not show this page");
  EXPECT_EQ(state.scanned_pages.size(), 2u);
  EXPECT_EQ(state.scanned_pages[0].encoded_image, bad);
  EXPECT_TRUE(f.shows("Page 1 of 2"));
  // The page tools say so too, and change nothing.
  f.press("orvane.scan.rotate");
  ASSERT_TRUE(state.notice);
  EXPECT_EQ(state.notice->title, "Could not rotate this page");
  EXPECT_EQ(state.scanned_pages[0].encoded_image, bad);
}

TEST(StoredPage, TextIsReadAgainFromTheFile) {
  const RgbaImage image = numbered_image(40, 30);
  const platform::SharedBytes file = bytes_of(png_of(image));
  const auto from_pixels = read_page_pixels(file, bytes_of(image.pixels), 40, 30, "English");
  const auto from_file = read_page_pixels(file, nullptr, 40, 30, "English");
  EXPECT_EQ(from_file.outcome, from_pixels.outcome);
  const auto unreadable = read_page_pixels(bytes_of({'x'}), nullptr, 40, 30, "English");
  EXPECT_EQ(unreadable.outcome, platform::Result<app::RecognitionText>(platform::err(
                                    std::string("The scanned page image could not be read."))));
}

}  // namespace
}  // namespace scan
