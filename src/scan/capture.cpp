/*
 * Captures a single flatbed page on a worker thread and folds the result into the app state on the
 * UI thread. start_scan builds a ScanRequest with scan_request_for. It hands non-flatbed sources
 * to start_batch and otherwise spawns a worker that runs scan_worker. scan_worker calls
 * capture_page, which decodes the scanner's bytes, converts them to RGBA, runs prepare_page and
 * recognizes the text. The worker then sends either BlankPageSkipped or ScanFinished, and
 * scan_finished or blank_page_skipped clears scan_in_progress and updates the notice, the document
 * and the view.
 */
#include "scan/capture.hpp"

#include <memory>
#include <utility>

#include "platform/worker.hpp"
#include "scan/batch.hpp"
#include "scan/deferred_png.hpp"
#include "scan/document.hpp"
#include "scan/image_codec.hpp"
#include "scan/recognition.hpp"
#include "scan/scan.hpp"
#include "scan/scan_options.hpp"
#include "views/dashboard.hpp"

namespace scan {
namespace {

// The page's own RGBA buffer, borrowed while the page is held.
QImage borrowed_image(const app::ScannedPage& page) {
  // The row stride is width times 4 bytes, so a width of 2480 gives 9920 bytes a row. The QImage
  // points into page.pixels without copying, so it is valid only while the page still holds those
  // pixels.
  return QImage(page.pixels->data(), static_cast<int>(page.width), static_cast<int>(page.height),
                static_cast<qsizetype>(page.width) * 4, QImage::Format_RGBA8888);
}

}  // namespace

platform::Result<app::ScannedPage> capture_page(const ScanRequest& request,
                                                devices::PrintScanService& service, bool* blank) {
  auto scanned = service.scan_page(request.scanner_id, request.options);
  if (!scanned) return platform::err(scanned.error());
  // The scanner's bytes are shared so that an unstraightened page can use them as its
  // encoded_image without a copy.
  auto encoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(scanned.value()));

  auto decoded = decode_image(*encoded);
  if (!decoded) return platform::err("scanner returned an invalid image: " + decoded.error());
  RgbaImage rgba = to_rgba(decoded.value());
  if (rgba.pixels.empty()) {
    return platform::err(std::string("scanner returned an invalid image: ") +
                         "the image could not be converted to RGBA");
  }
  PreparedPage prepared = prepare_page(std::move(rgba), request.page_options);
  // The blank case is flagged through `*blank` as well as returned as an error, so scan_worker can
  // tell a skipped page apart from a failed scan.
  if (prepared.blank) {
    if (blank) *blank = true;
    return platform::err("the page is blank");
  }
  app::ScannedPage page;
  page.language_name = std::string(request.language_name);
  page.width = prepared.image.width;
  page.height = prepared.image.height;
  page.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(prepared.image.pixels));
  ScanReading reading;
  if (prepared.straightened) {
    // The turned pixels are the page now: its file and its text come from them.
    page.encoded_image =
        encode_png_later(page.pixels, page.width, page.height,
                         [sender = request.sender](const platform::SharedBytes& token) {
                           // This callback runs on the encoding worker and only posts a message
                           // carrying the token; the state changes later on the UI thread.
                           sender.send(app::msg::PageEncodingFailed{token});
                         });
    // This is read while `page` still holds the straightened pixels, which borrowed_image points
    // into.
    reading = read_scan(borrowed_image(page), request.language_code);
  } else {
    page.encoded_image = std::move(encoded);
    // The text comes from the original decoded image, because the pixels were not turned.
    reading = read_scan(decoded.value(), request.language_code);
  }
  app::RecognitionText& text = reading.text;
  page.status_text = std::move(text.status_text);
  page.recognized_text = std::move(text.recognized_text);
  page.words = std::move(reading.words);
  page.color_mode = request.options.color_mode;
  page.resolution_dpi = request.options.resolution_dpi;
  return page;
}

void scan_worker(const ScanRequest& request, devices::PrintScanService& service) {
  bool blank = false;
  auto outcome = capture_page(request, service, &blank);
  // The flag is checked before the outcome, so a skipped page sends BlankPageSkipped and never a
  // ScanFinished carrying the "blank" error.
  if (blank) {
    request.sender.send(app::msg::BlankPageSkipped{});
    return;
  }
  request.sender.send(app::msg::ScanFinished{std::move(outcome)});
}

ScanRequest scan_request_for(const app::State& state) {
  ScanRequest request = make_scan_request(
      state.selected_scanner.value_or(""), state.resolution_choice.get(), state.color_choice.get(),
      state.source_choice.get(), state.language_choice.get(), state.message_sender);
  // The blank-skip and straighten switches are added after make_scan_request and reach
  // prepare_page through page_options.
  request.page_options = PageOptions{state.skip_blank_pages.get(), state.straighten_pages.get()};
  return request;
}

void start_scan(app::State& state) {
  if (!state.selected_scanner) return;
  ScanRequest request = scan_request_for(state);
  // Feeder and other non-flatbed sources take the batch path; only a flatbed page is captured
  // here.
  if (request.options.source != devices::PaperSource::Flatbed) {
    start_batch(state, std::move(request));
    return;
  }
  state.scan_in_progress = true;
  show_scan_view(state);
  const bool started = platform::spawn_worker(
      "qiro-scan-document", [request = std::move(request), service = state.services.service] {
        scan_worker(request, *service);
      });
  if (!started) {
    // No result will ever come: "Scanning page…" would stay for good.
    state.scan_in_progress = false;
    state.notice =
        app::Notice{"Could not scan this page",
                    "Orvane could not start the scan. Close some apps, then try again.", false};
    show_scan_view(state);
  }
}

void scan_finished(app::State& state, app::msg::ScanFinished& message) {
  state.scan_in_progress = false;
  if (!message.outcome) {
    // The worker's own error text is not shown, except that a page too large
    // to hold gets advice that can help.
    state.notice =
        is_too_large(message.outcome.error())
            ? app::Notice{"Could not scan this page",
                          "The page is too large to scan at this quality. Choose a lower "
                          "quality, then try again.",
                          false}
            : app::Notice{"Could not scan this page",
                          "Check that the scanner is connected and the paper is positioned, "
                          "then try again.",
                          false};
    rebuild_if_shown(state);
    return;
  }
  state.scanned_pages.push_back(std::move(message.outcome.value()));
  // The new page is last in the document, so with 3 pages the index becomes 2.
  state.current_page_index = state.scanned_pages.size() - 1;
  // The page keeps its pixels only while it is under review.
  if (state.shown_view != app::ScreenView::Scan) release_pixels_not_reviewed(state);
  // A capture that finishes after the user left the scan view joins the
  // document without taking over the view on screen; the dashboard tells of
  // the unsaved page.
  if (state.shown_view == app::ScreenView::Dashboard) views::show_dashboard(state);
  if (state.shown_view != app::ScreenView::Scan) return;
  // Only in the scan view is the new page put under review: it gets its view copy, the other pages
  // give up their pixels, and the crop selection is reset.
  state.current_page_view = state.scanned_pages.back();
  release_pixels_not_reviewed(state);
  reset_selection(state);
  show_scan_view(state);
}

void blank_page_skipped(app::State& state) {
  state.scan_in_progress = false;
  state.notice = skipped_notice(1, 0);
  rebuild_if_shown(state);
}

}  // namespace scan
