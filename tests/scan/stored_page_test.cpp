// Pages at rest keep only their files: the page under review has its full
// pixels, decoded from the file when it comes up; every other page gives
// them up, and the workers decode what they need. What a page shows, saves
// and reads does not depend on whether it held its pixels.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/worker.hpp"
#include "scan/deferred_png.hpp"
#include "scan/document.hpp"
#include "scan/image_codec.hpp"
#include "scan/page_pixels.hpp"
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
  ASSERT_TRUE(f.pump_until([&] {
    return !f.state().scan_in_progress && !f.state().scanned_pages.empty() &&
           f.state().scanned_pages[0].pixels;
  }));
  ASSERT_EQ(f.state().scanned_pages.size(), 3u);
  EXPECT_EQ(holding_pixels(f.state()), (std::vector<bool>{true, false, false}));
  ASSERT_TRUE(f.state().current_page_view);
  EXPECT_EQ(*f.state().current_page_view->pixels, numbered_image(40, 30).pixels);

  // The next page is decoded from its file; the one left gives its pixels up.
  f.press("orvane.scan.next");
  ASSERT_TRUE(f.pump_until([&] { return f.state().scanned_pages[1].pixels != nullptr; }));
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
  // The notice comes with the decode of its file.
  EXPECT_TRUE(f.shows("Page 1 of 2"));
  ASSERT_TRUE(f.pump_until([&] { return state.notice.has_value(); }));
  EXPECT_EQ(state.notice->title, "Could not show this page");
  EXPECT_EQ(state.notice->detail.rfind("the page image could not be read: ", 0), 0u)
      << state.notice->detail;
  EXPECT_TRUE(f.shows("Could not show this page"));
  EXPECT_FALSE(state.decoding_page);
  EXPECT_EQ(state.scanned_pages.size(), 2u);
  EXPECT_EQ(state.scanned_pages[0].encoded_image, bad);
  EXPECT_TRUE(f.shows("Page 1 of 2"));
  // The page tools say so too, and change nothing.
  f.press("orvane.scan.rotate");
  ASSERT_TRUE(state.notice);
  EXPECT_EQ(state.notice->title, "Could not rotate this page");
  EXPECT_EQ(state.scanned_pages[0].encoded_image, bad);
}

// A document of pages told apart by their width, read by the feeder: the
// first is under review with its pixels, and every worker of the batch is
// done, so that only the test's own steps start workers or send messages.
void scan_document(scantest::Fixture& f, std::initializer_list<std::uint32_t> widths) {
  for (const std::uint32_t width : widths) {
    f.service->batch_pages.push_back(png_of(numbered_image(width, 30)));
  }
  f.open_scan();
  ASSERT_TRUE(ui::select(f.view(), "orvane.scan.source", 1));
  f.press("orvane.scan.start");
  app::State& state = f.state();
  ASSERT_TRUE(f.pump_until([&] {
    return !state.scan_in_progress && !state.decoding_page && !state.scanned_pages.empty() &&
           state.scanned_pages[0].pixels &&
           std::none_of(state.scanned_pages.begin(), state.scanned_pages.end(),
                        [](const app::ScannedPage& page) { return page.recognition_running; });
  }));
  ASSERT_EQ(state.scanned_pages.size(), widths.size());
  ASSERT_EQ(state.current_page_index, 0u);
}

const ui::ImageCropEditor& page_editor(scantest::Fixture& f) {
  const auto editors = ui::find_all<ui::ImageCropEditor>(f.view());
  EXPECT_EQ(editors.size(), 1u);
  return *editors.at(0);
}

std::vector<std::string> started_decodes() {
  std::vector<std::string> out;
  for (auto& name : platform::started_workers()) {
    if (name == "qiro-decode-scanned-page") out.push_back(std::move(name));
  }
  return out;
}

TEST(PageDecode, APageComesUpAtOnceAndItsPixelsFollowFromAWorker) {
  scantest::Fixture f;
  scan_document(f, {40, 41, 42});
  app::State& state = f.state();
  platform::clear_started_workers();

  f.dispatch(app::msg::NextPage{});
  // Shown at once with its place and size, its pixels not decoded here: no
  // page holds any while its worker decodes them.
  ASSERT_TRUE(state.current_page_view);
  EXPECT_EQ(state.current_page_index, 1u);
  EXPECT_TRUE(f.shows("Page 2 of 3"));
  EXPECT_EQ(state.current_page_view->width, 41u);
  EXPECT_FALSE(state.current_page_view->pixels);
  EXPECT_EQ(holding_pixels(state), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(page_editor(f).pixels);
  EXPECT_EQ(page_editor(f).width, 41u);
  EXPECT_EQ(platform::started_workers(), std::vector<std::string>{"qiro-decode-scanned-page"});
  EXPECT_EQ(state.decoding_page, state.scanned_pages[1].encoded_image);

  // The pixels come back as a message and the view shows them.
  ASSERT_TRUE(f.pump_until([&] { return state.scanned_pages[1].pixels != nullptr; }));
  EXPECT_FALSE(state.decoding_page);
  EXPECT_EQ(*state.scanned_pages[1].pixels, numbered_image(41, 30).pixels);
  EXPECT_EQ(state.current_page_view, state.scanned_pages[1]);
  EXPECT_EQ(page_editor(f).pixels, state.scanned_pages[1].pixels);
  EXPECT_TRUE(f.shows("Page 2 of 3"));
  EXPECT_EQ(holding_pixels(state), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(state.notice);
  EXPECT_EQ(started_decodes().size(), 1u);
}

TEST(PageDecode, AResultForAPageNoLongerUnderReviewIsDropped) {
  scantest::Fixture f;
  scan_document(f, {40, 41, 42});
  app::State& state = f.state();

  // Left before its pixels came: the page never holds them, and the next
  // page's decode follows.
  f.dispatch(app::msg::NextPage{});
  f.dispatch(app::msg::NextPage{});
  EXPECT_EQ(state.decoding_page, state.scanned_pages[1].encoded_image);
  ASSERT_TRUE(f.pump_until([&] { return state.scanned_pages[2].pixels != nullptr; }));
  EXPECT_EQ(holding_pixels(state), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(*state.current_page_view->pixels, numbered_image(42, 30).pixels);
  EXPECT_FALSE(state.decoding_page);

  // Results that come late change neither the pages nor the view.
  const platform::SharedBytes stray = bytes_of(numbered_image(40, 30).pixels);
  const platform::SharedBytes reviewed_pixels = state.scanned_pages[2].pixels;
  const struct {
    const char* name;
    std::size_t page;
    platform::Result<platform::SharedBytes> pixels;
  } late[] = {
      {"pixels of a page left", 0, stray},
      {"a failure for a page left", 1, platform::err(std::string("unreadable"))},
      {"pixels for the page under review, which has its own", 2, stray},
  };
  for (const auto& c : late) {
    SCOPED_TRACE(c.name);
    const ui::Widget* shown = state.content.get();
    f.dispatch(app::msg::PagePixelsDecoded{state.scanned_pages[c.page].encoded_image, c.pixels});
    EXPECT_EQ(holding_pixels(state), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(state.scanned_pages[2].pixels, reviewed_pixels);
    EXPECT_EQ(state.current_page_view, state.scanned_pages[2]);
    EXPECT_FALSE(state.notice);
    EXPECT_EQ(state.content.get(), shown);
  }

  // With no page under review (the settings face), nothing takes them.
  f.dispatch(app::msg::ScanAnotherPage{});
  f.dispatch(app::msg::PagePixelsDecoded{state.scanned_pages[2].encoded_image, stray});
  EXPECT_EQ(holding_pixels(state), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(state.current_page_view);
  EXPECT_TRUE(f.shows("Scan a document"));
}

TEST(PageDecode, FastPagingEndsWithOnlyThePageUnderReviewHoldingPixels) {
  scantest::Fixture f;
  scan_document(f, {40, 41, 42, 43, 44, 45});
  app::State& state = f.state();
  platform::clear_started_workers();

  for (int i = 0; i < 5; ++i) f.dispatch(app::msg::NextPage{});
  f.dispatch(app::msg::PreviousPage{});
  f.dispatch(app::msg::PreviousPage{});
  EXPECT_EQ(state.current_page_index, 3u);
  EXPECT_TRUE(f.shows("Page 4 of 6"));
  // One decode at a time: the pages passed over start none of their own.
  EXPECT_EQ(started_decodes().size(), 1u);

  ASSERT_TRUE(f.pump_until(
      [&] { return state.scanned_pages[3].pixels != nullptr && !state.decoding_page; }));
  EXPECT_EQ(holding_pixels(state), (std::vector<bool>{false, false, false, true, false, false}));
  EXPECT_EQ(*state.current_page_view->pixels, numbered_image(43, 30).pixels);
  EXPECT_EQ(page_editor(f).pixels, state.scanned_pages[3].pixels);
  // The first page passed over, then the page the user stopped at.
  EXPECT_EQ(started_decodes().size(), 2u);
}

TEST(PageDecode, WithoutAWorkerThePageIsDecodedAtOnce) {
  scantest::Fixture f;
  scan_document(f, {40, 41});
  app::State& state = f.state();
  platform::clear_started_workers();
  platform::set_worker_spawn_failure_for_tests(true);
  f.dispatch(app::msg::NextPage{});
  platform::set_worker_spawn_failure_for_tests(false);
  EXPECT_FALSE(state.decoding_page);
  EXPECT_EQ(holding_pixels(state), (std::vector<bool>{false, true}));
  ASSERT_TRUE(state.current_page_view && state.current_page_view->pixels);
  EXPECT_EQ(*state.current_page_view->pixels, numbered_image(41, 30).pixels);
  EXPECT_EQ(page_editor(f).pixels, state.scanned_pages[1].pixels);

  // A file that cannot be read says so at once too.
  state.scanned_pages[0].encoded_image = bytes_of({'b', 'a', 'd'});
  platform::set_worker_spawn_failure_for_tests(true);
  f.dispatch(app::msg::PreviousPage{});
  platform::set_worker_spawn_failure_for_tests(false);
  ASSERT_TRUE(state.notice);
  EXPECT_EQ(state.notice->title, "Could not show this page");
  EXPECT_TRUE(f.shows("Page 1 of 2"));
  EXPECT_TRUE(platform::started_workers().empty());
}

TEST(PageDecode, PageToolsDoNotWaitForTheDecode) {
  const RgbaImage image = numbered_image(41, 30);
  const app::CropSelection left_half{0.0, 0.0, 0.5, 1.0};
  const struct {
    const char* name;
    app::Message tool;
    RgbaImage edited;
  } tools[] = {
      {"rotate", app::msg::RotatePage{}, rotate_clockwise(view_of(image))},
      {"crop", app::msg::ApplyCrop{}, crop(view_of(image), crop_rectangle(left_half, 41, 30))},
  };
  for (const auto& c : tools) {
    SCOPED_TRACE(c.name);
    scantest::Fixture f;
    scan_document(f, {40, 41});
    app::State& state = f.state();
    f.dispatch(app::msg::NextPage{});
    ASSERT_FALSE(state.scanned_pages[1].pixels);
    state.crop_selection.set(left_half);
    // The tool reads the page from its file itself.
    f.dispatch(c.tool);
    ASSERT_TRUE(state.scanned_pages[1].pixels);
    EXPECT_EQ(state.scanned_pages[1].width, c.edited.width);
    EXPECT_EQ(*state.scanned_pages[1].pixels, c.edited.pixels);
    EXPECT_FALSE(state.notice);
    // The decode of the page as it was comes back to nothing.
    const platform::SharedBytes edited = state.scanned_pages[1].pixels;
    ASSERT_TRUE(f.pump_until([&] { return !state.decoding_page; }));
    EXPECT_EQ(state.scanned_pages[1].pixels, edited);
    EXPECT_EQ(state.current_page_view, state.scanned_pages[1]);
    EXPECT_EQ(page_editor(f).pixels, edited);
  }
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
