/*
 * Tests the tools for a scanned document: moving between pages, reordering and deleting them,
 * rotating and cropping the page under review, and the deferred PNG encoding that edits rely on.
 * An edit replaces the page's pixels at once and gives it an encoded image that is only a token. A
 * worker encodes the PNG, and resolve_encoded_image returns the finished bytes. Each edit marks
 * recognition stale and refreshes the review copy. Navigation resets the crop selection but keeps
 * the notice. A failed background encoding comes back as a message that matters only while its
 * token is still the page's.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "platform/worker.hpp"
#include "scan/deferred_png.hpp"
#include "scan_fixture.hpp"

namespace scan {
namespace {

using scantest::Fixture;
using scantest::numbered_image;
using scantest::png_of;

// A document of three scanned pages, 10x10, 20x10 and 30x10, the last one
// under review.
struct Document : Fixture {
  // Each page gets a distinct width so widths() can tell pages apart after reordering. From the
  // second capture on, scan-another leaves review first, so each capture is appended.
  void SetUpDocument() {
    open_scan();
    for (std::uint32_t width : {10u, 20u, 30u}) {
      service->scanned_image = png_of(numbered_image(width, 10));
      if (state().current_page_view) dispatch(app::msg::ScanAnotherPage{});
      scan_page();
    }
  }
  std::vector<std::uint32_t> widths() {
    std::vector<std::uint32_t> out;
    for (const auto& page : state().scanned_pages) out.push_back(page.width);
    return out;
  }
  // The decoded PNG a page version stands for.
  RgbaImage png_pixels(const platform::SharedBytes& encoded) {
    // Resolving turns a deferred token into finished PNG bytes, which are decoded here to compare
    // them with the page's pixels.
    auto bytes = resolve_encoded_image(encoded);
    EXPECT_TRUE(bytes.ok());
    auto decoded = decode_image(*bytes.value());
    EXPECT_TRUE(decoded.ok());
    return to_rgba(decoded.value());
  }
};

TEST(Navigation, MovesBetweenAndReordersPages) {
  Document d;
  d.SetUpDocument();
  ASSERT_EQ(d.widths(), (std::vector<std::uint32_t>{10, 20, 30}));
  EXPECT_EQ(d.state().current_page_index, 2u);
  // The notice set before navigating must still be there after every step.
  d.state().notice = app::Notice{"kept", "through navigation", true};

  struct Step {
    const char* control;
    std::size_t index;
    std::vector<std::uint32_t> order;
  };
  // Each step gives the control, the index it lands on and the widths afterwards. Moving a page
  // swaps it with its neighbour, and the index follows the moved page.
  const Step steps[] = {
      {"orvane.scan.previous", 1, {10, 20, 30}}, {"orvane.scan.move-earlier", 0, {20, 10, 30}},
      {"orvane.scan.next", 1, {20, 10, 30}},     {"orvane.scan.move-later", 2, {20, 30, 10}},
      {"orvane.scan.previous", 1, {20, 30, 10}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.control);
    // The selection is set before every step so that its reset is checked each time.
    d.state().crop_selection.set({0.2, 0.2, 0.8, 0.8});
    d.press(step.control);
    EXPECT_EQ(d.state().current_page_index, step.index);
    EXPECT_EQ(d.widths(), step.order);
    EXPECT_EQ(d.state().current_page_view, d.state().scanned_pages[step.index]);
    EXPECT_EQ(d.state().crop_selection.get(), app::CropSelection{});
    EXPECT_TRUE(d.shows("Page " + std::to_string(step.index + 1) + " of 3"));
  }
  EXPECT_EQ(d.state().notice, (app::Notice{"kept", "through navigation", true}));
}

TEST(Navigation, MovesAtTheEndsChangeNothingButStillRefresh) {
  Document d;
  d.SetUpDocument();
  // The view copy is stale on purpose: a move at the end must refresh it.
  d.state().current_page_view->status_text = "stale copy";
  d.state().crop_selection.set({0.2, 0.2, 0.8, 0.8});
  // At the last index, moving later keeps the order. The review copy is still rebuilt from the
  // page and the selection still reset.
  d.dispatch(app::msg::MovePageLater{});
  EXPECT_EQ(d.widths(), (std::vector<std::uint32_t>{10, 20, 30}));
  EXPECT_EQ(d.state().current_page_view, d.state().scanned_pages[2]);
  EXPECT_EQ(d.state().crop_selection.get(), app::CropSelection{});

  // From index 2, the third step back is already at the first page and goes no further.
  d.dispatch(app::msg::PreviousPage{});
  d.dispatch(app::msg::PreviousPage{});
  d.dispatch(app::msg::PreviousPage{});
  EXPECT_EQ(d.state().current_page_index, 0u);
  d.dispatch(app::msg::MovePageEarlier{});
  EXPECT_EQ(d.widths(), (std::vector<std::uint32_t>{10, 20, 30}));
  EXPECT_EQ(d.state().current_page_index, 0u);
}

TEST(Navigation, RemovingPages) {
  Document d;
  d.SetUpDocument();
  d.press("orvane.scan.delete-page");  // the last of three
  EXPECT_EQ(d.widths(), (std::vector<std::uint32_t>{10, 20}));
  // Removing the last page moves the index back to the new last page.
  EXPECT_EQ(d.state().current_page_index, 1u);
  EXPECT_EQ(d.state().current_page_view->width, 20u);
  d.press("orvane.scan.previous");
  d.press("orvane.scan.delete-page");  // the first: the next one takes its place
  EXPECT_EQ(d.widths(), (std::vector<std::uint32_t>{20}));
  EXPECT_EQ(d.state().current_page_index, 0u);
  d.press("orvane.scan.delete-page");
  EXPECT_TRUE(d.state().scanned_pages.empty());
  EXPECT_EQ(d.state().current_page_index, 0u);
  EXPECT_FALSE(d.state().current_page_view);
  // With no pages left, the view falls back to the start screen.
  EXPECT_TRUE(d.shows("Scan a document"));
  // With nothing left, removing again changes nothing.
  d.dispatch(app::msg::DeletePage{});
  EXPECT_TRUE(d.state().scanned_pages.empty());
}

TEST(Rotate, TurnsThePageAndMarksItsTextStale) {
  Document d;
  d.SetUpDocument();
  d.state().notice = app::Notice{"old", "notice", false};
  d.state().crop_selection.set({0.2, 0.2, 0.8, 0.8});
  // The copy keeps the old version's shared buffers so they can be checked after the edit.
  const app::ScannedPage before = d.state().scanned_pages[2];
  d.press("orvane.scan.rotate");
  const app::ScannedPage& page = d.state().scanned_pages[2];
  // The 30 by 10 page becomes 10 by 30. Earlier recognised text is cleared, and the status asks
  // for a new recognition.
  EXPECT_EQ(page.width, 10u);
  EXPECT_EQ(page.height, 30u);
  EXPECT_EQ(*page.pixels, rotate_clockwise(view_of(numbered_image(30, 10))).pixels);
  EXPECT_NE(page.encoded_image, before.encoded_image);
  EXPECT_EQ(page.recognized_text, std::nullopt);
  EXPECT_EQ(page.status_text, "Text recognition needs updating after rotation.");
  EXPECT_TRUE(page.recognition_stale);
  EXPECT_FALSE(page.recognition_running);
  EXPECT_FALSE(d.state().notice);
  EXPECT_EQ(d.state().current_page_view, page);
  // Rotation keeps the selection; the old version's buffers are untouched.
  EXPECT_EQ(d.state().crop_selection.get(), (app::CropSelection{0.2, 0.2, 0.8, 0.8}));
  EXPECT_EQ(*before.pixels, numbered_image(30, 10).pixels);
  // Stale recognition brings the recognise control back.
  EXPECT_TRUE(d.has_control("orvane.scan.recognize"));
  EXPECT_TRUE(d.shows("Portrait page"));
  // The encoded image is a PNG of the new pixels.
  EXPECT_EQ(d.png_pixels(page.encoded_image), (RgbaImage{10, 30, *page.pixels}));
}

TEST(Rotate, FourTurnsGiveBackThePixelsButAPng) {
  Fixture f;
  // The scanner sends BMP: after four turns the page is the same picture,
  // but its file is now a PNG.
  QImage picture(12, 5, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 200));
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buffer, "bmp").write(picture));
  f.service->scanned_image.assign(bmp.begin(), bmp.end());
  f.open_scan();
  f.scan_page();
  const app::ScannedPage first = f.state().scanned_pages[0];
  // Four rotate messages make a full turn.
  for (int i = 0; i < 4; ++i) f.dispatch(app::msg::RotatePage{});
  const app::ScannedPage& page = f.state().scanned_pages[0];
  EXPECT_EQ(*page.pixels, *first.pixels);
  EXPECT_EQ(page.width, 12u);
  EXPECT_EQ(page.height, 5u);
  const auto png = resolve_encoded_image(page.encoded_image);
  ASSERT_TRUE(png.ok());
  const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(png.value()->size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.value()->begin()));
  // The bytes differ from the scanner's BMP file even though the decoded picture is the same.
  EXPECT_NE(*png.value(), *first.encoded_image);
  EXPECT_EQ(to_rgba(decode_image(*png.value()).value()), (RgbaImage{12, 5, *first.pixels}));
}

TEST(Crop, CutsToTheSelectionAndResetsIt) {
  Document d;
  d.SetUpDocument();
  d.state().notice = app::Notice{"old", "notice", false};
  // Half to the end of a 30 by 10 page is x 15, y 5, size 15 by 5.
  d.state().crop_selection.set({0.5, 0.5, 1, 1});
  d.press("orvane.scan.apply-crop");
  const app::ScannedPage& page = d.state().scanned_pages[2];
  EXPECT_EQ(page.width, 15u);
  EXPECT_EQ(page.height, 5u);
  EXPECT_EQ(*page.pixels, crop(view_of(numbered_image(30, 10)), {15, 5, 15, 5}).pixels);
  EXPECT_EQ(page.status_text, "Text recognition needs updating after cropping.");
  EXPECT_TRUE(page.recognition_stale);
  EXPECT_FALSE(d.state().notice);
  EXPECT_EQ(d.state().crop_selection.get(), app::CropSelection{});
  EXPECT_EQ(d.state().current_page_view, page);
  EXPECT_TRUE(d.shows("Landscape page"));
  EXPECT_EQ(d.png_pixels(page.encoded_image), (RgbaImage{15, 5, *page.pixels}));
}

// The default whole-page selection does nothing at all: the content widget stays the same object
// and the page is equal to before.
TEST(Crop, WholePageIsIgnoredSilentlyAndAlmostWholeCrops) {
  Document d;
  d.SetUpDocument();
  const ui::Widget* view = d.state().content.get();
  const app::ScannedPage before = d.state().scanned_pages[2];
  d.dispatch(app::msg::ApplyCrop{});
  EXPECT_EQ(d.state().content.get(), view);
  EXPECT_EQ(d.state().scanned_pages[2], before);

  d.state().crop_selection.set({0, 0, 1, 0.999});
  d.dispatch(app::msg::ApplyCrop{});
  const app::ScannedPage& page = d.state().scanned_pages[2];
  // 0.999 of 10 rows ceils to 10, so the pixels are unchanged. The crop still counts as an edit,
  // with a new encoded image and stale recognition.
  EXPECT_EQ(*page.pixels, *before.pixels);
  EXPECT_NE(page.encoded_image, before.encoded_image);
  EXPECT_TRUE(page.recognition_stale);
}

TEST(Crop, BadSelectionsLeaveThePageAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each selection breaks one validity rule: NaN, infinite, negative, inverted, 0.04 wide, 0.03
  // tall, or past the page.
  const app::CropSelection selections[] = {
      {nan, 0, 1, 1},   {0, 0, inf, 1},    {0, -inf, 1, 1},   {-0.1, 0, 1, 1},
      {0.9, 0, 0.1, 1}, {0.5, 0, 0.54, 1}, {0, 0.3, 1, 0.33}, {0, 0, 1.2, 1},
  };
  Document d;
  d.SetUpDocument();
  const app::ScannedPage before = d.state().scanned_pages[2];
  for (const app::CropSelection& selection : selections) {
    SCOPED_TRACE(std::to_string(selection.left) + " " + std::to_string(selection.top) + " " +
                 std::to_string(selection.right) + " " + std::to_string(selection.bottom));
    // The notice is cleared each time, so each bad selection must raise its own.
    d.state().notice.reset();
    d.state().crop_selection.set(selection);
    d.dispatch(app::msg::ApplyCrop{});
    EXPECT_EQ(d.state().scanned_pages[2], before);
    EXPECT_EQ(d.state().notice,
              (app::Notice{"Could not crop this page", "crop selection was invalid", false}));
    EXPECT_TRUE(d.shows("Could not crop this page"));
  }
}

TEST(PageTools, IncompletePixelsAreReported) {
  Document d;
  d.SetUpDocument();
  app::ScannedPage& page = d.state().scanned_pages[2];
  // One byte short of 30 by 10 RGBA makes the pixel view fail for both tools. The page must be
  // left as it was.
  page.pixels = std::make_shared<const std::vector<std::uint8_t>>(30 * 10 * 4 - 1);
  const app::ScannedPage before = page;
  d.dispatch(app::msg::RotatePage{});
  EXPECT_EQ(d.state().notice, (app::Notice{"Could not rotate this page",
                                           "scanned page pixels were incomplete", false}));
  d.state().crop_selection.set({0.1, 0.1, 0.9, 0.9});
  d.dispatch(app::msg::ApplyCrop{});
  EXPECT_EQ(d.state().notice, (app::Notice{"Could not crop this page",
                                           "scanned page pixels were incomplete", false}));
  EXPECT_EQ(d.state().scanned_pages[2], before);
}

// With no page at the current index, both tools only rebuild the view. The content widget changes
// and no notice appears.
TEST(PageTools, NoPageUnderTheIndexOnlyRebuilds) {
  Fixture f;
  f.open_scan();
  for (app::Message message :
       {app::Message{app::msg::RotatePage{}}, app::Message{app::msg::ApplyCrop{}}}) {
    f.state().crop_selection.set({0.1, 0.1, 0.9, 0.9});
    const ui::Widget* before = f.state().content.get();
    f.dispatch(std::move(message));
    EXPECT_NE(f.state().content.get(), before);
    EXPECT_FALSE(f.state().notice);
  }
}

TEST(DeferredPng, TheUiThreadOnlyStartsTheEncoding) {
  const RgbaImage image = numbered_image(64, 48);
  auto pixels = std::make_shared<const std::vector<std::uint8_t>>(image.pixels);
  platform::clear_started_workers();
  // Returns a token at once, after starting exactly one encoding worker.
  const platform::SharedBytes token = encode_png_later(pixels, 64, 48);
  EXPECT_EQ(platform::started_workers(), (std::vector<std::string>{"qiro-encode-scanned-page"}));
  EXPECT_TRUE(stands_for_png(token));
  auto png = resolve_encoded_image(token);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(to_rgba(decode_image(*png.value()).value()), image);
  // The same PNG every time; other buffers resolve to themselves.
  EXPECT_EQ(resolve_encoded_image(token).value(), png.value());
  const auto plain = std::make_shared<const std::vector<std::uint8_t>>(3, 7);
  EXPECT_FALSE(stands_for_png(plain));
  // A buffer that is not a token resolves to the very same pointer.
  EXPECT_EQ(resolve_encoded_image(plain).value(), plain);
}

TEST(DeferredPng, AFailedEncodingIsToldAtOnce) {
  std::mutex mutex;
  std::condition_variable called;
  std::vector<platform::SharedBytes> failed;
  // The callback runs on the worker thread. It records the token under the mutex and wakes the
  // waiting test thread.
  const auto on_failure = [&](const platform::SharedBytes& token) {
    std::lock_guard lock(mutex);
    failed.push_back(token);
    called.notify_all();
  };
  // Pixels too short for the size: the encoder fails on its worker.
  const platform::SharedBytes broken =
      encode_png_later(std::make_shared<const std::vector<std::uint8_t>>(10), 8, 8, on_failure);
  {
    std::unique_lock lock(mutex);
    // Waits up to 30 seconds. The predicate guards against spurious wakeups.
    ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(30), [&] { return !failed.empty(); }));
    EXPECT_EQ(failed, std::vector<platform::SharedBytes>{broken});
  }
  // A good encoding says nothing.
  const RgbaImage image = numbered_image(8, 8);
  const platform::SharedBytes good = encode_png_later(
      std::make_shared<const std::vector<std::uint8_t>>(image.pixels), 8, 8, on_failure);
  // Resolving waits for the good encoding. Afterwards only the broken token is in the failure
  // list.
  ASSERT_TRUE(resolve_encoded_image(good).ok());
  std::lock_guard lock(mutex);
  EXPECT_EQ(failed.size(), 1u);
}

TEST(PageTools, AFailedEncodingOfTheEditIsANotice) {
  Fixture f;
  f.open_scan();
  f.scan_page();
  f.press("orvane.scan.rotate");
  // This first rotation's token is replaced by the second rotation's.
  const platform::SharedBytes stale = f.state().scanned_pages[0].encoded_image;
  f.press("orvane.scan.rotate");
  // The first edit's image is no longer the page's: nothing to tell.
  f.dispatch(app::msg::PageEncodingFailed{stale});
  EXPECT_FALSE(f.state().notice);
  // A failure for the page's current token raises a notice marked as not succeeded.
  f.dispatch(app::msg::PageEncodingFailed{f.state().scanned_pages[0].encoded_image});
  ASSERT_TRUE(f.state().notice);
  EXPECT_EQ(f.state().notice->title, "Could not finish editing this page");
  EXPECT_FALSE(f.state().notice->succeeded);
  EXPECT_TRUE(f.shows("Could not finish editing this page"));
}

TEST(DeferredPng, WithoutAWorkerTheResolverEncodes) {
  const RgbaImage image = numbered_image(8, 8);
  auto pixels = std::make_shared<const std::vector<std::uint8_t>>(image.pixels);
  // Spawn failure is on only while the token is made. Even so, the token must stand for a PNG, and
  // the resolver encodes it on the calling thread.
  platform::set_worker_spawn_failure_for_tests(true);
  const platform::SharedBytes token = encode_png_later(pixels, 8, 8);
  platform::set_worker_spawn_failure_for_tests(false);
  auto png = resolve_encoded_image(token);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(to_rgba(decode_image(*png.value()).value()), image);

  // Pixels too short for the size: the encoder's failure comes back.
  const platform::SharedBytes broken =
      encode_png_later(std::make_shared<const std::vector<std::uint8_t>>(10), 8, 8);
  // The failure of that same-thread encoding is returned by the resolver.
  EXPECT_FALSE(resolve_encoded_image(broken).ok());
}

}  // namespace
}  // namespace scan
