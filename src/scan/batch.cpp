#include "scan/batch.hpp"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/channel.hpp"
#include "platform/worker.hpp"
#include "scan/deferred_png.hpp"
#include "scan/document.hpp"
#include "scan/image_codec.hpp"
#include "scan/recognition.hpp"
#include "scan/scan.hpp"
#include "scan/scan_options.hpp"
#include "scan/stored_page.hpp"
#include "scan/two_pass.hpp"

namespace scan {
namespace {

// A page waiting for its text to be read.
struct PendingText {
  platform::SharedBytes encoded;
  platform::SharedBytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

ScanReading read_text(const PendingText& page, std::string_view language_code) {
  // The page's own RGBA buffer, borrowed for the length of the call.
  const QImage image(page.pixels->data(), static_cast<int>(page.width),
                     static_cast<int>(page.height), static_cast<qsizetype>(page.width) * 4,
                     QImage::Format_RGBA8888);
  return read_scan(image, language_code);
}

void recognition_worker(platform::Receiver<PendingText> pages, const app::MessageSender& sender,
                        std::string_view language_code, std::atomic<std::uint32_t>& waiting) {
  while (std::optional<PendingText> page = pages.recv()) {
    waiting.fetch_sub(1);
    // Queued pages wait as their files: a feeder faster than the engine
    // would otherwise hold every waiting page's full pixels.
    auto pixels = full_pixels(page->pixels, page->encoded, page->width, page->height);
    if (!pixels || !pixels.value()) {
      sender.send(app::msg::RecognitionFinished{
          page->encoded, platform::err(std::string("The scanned page image could not be read."))});
      continue;
    }
    page->pixels = std::move(pixels).value();
    ScanReading reading = read_text(*page, language_code);
    page->pixels.reset();
    sender.send(app::msg::RecognitionFinished{page->encoded, std::move(reading.text),
                                              std::move(reading.words)});
  }
}

}  // namespace

void batch_worker(const ScanRequest& request, devices::PrintScanService& service,
                  const app::ScanBatchId& batch) {
  auto queue = platform::channel<PendingText>();
  platform::Sender<PendingText>& to_recognition = queue.first;
  // Pages sent to the recognizer and not yet taken up by it.
  auto waiting = std::make_shared<std::atomic<std::uint32_t>>(0);
  const std::string_view code = request.language_code;
  // Started with the first page, so that a batch that brings none starts
  // nothing more.
  std::optional<bool> recognizer;
  const auto start_recognizer = [&] {
    recognizer = platform::spawn_worker(
        "qiro-recognize-scanned-page",
        [pages = std::make_shared<platform::Receiver<PendingText>>(std::move(queue.second)),
         sender = request.sender, code,
         waiting] { recognition_worker(std::move(*pages), sender, code, *waiting); });
  };

  std::uint32_t delivered = 0;
  std::vector<bool> blanks;
  std::optional<devices::ScanBatchOutcome> undecodable;
  std::optional<std::uint8_t> last_told;
  devices::ScanBatchEvents events;
  events.page = [&](devices::Bytes bytes) {
    if (undecodable) return;
    auto encoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    auto decoded = decode_image(*encoded);
    RgbaImage rgba;
    if (decoded) rgba = to_rgba(decoded.value());
    if (!decoded || rgba.pixels.empty()) {
      const std::string reason =
          decoded ? "the image could not be converted to RGBA" : decoded.error();
      undecodable = devices::ScanBatchOutcome{devices::BatchEnd::Failed, delivered, delivered + 1,
                                              "scanner returned an invalid image: " + reason};
      return;
    }
    ++delivered;
    PreparedPage prepared = prepare_page(std::move(rgba), request.page_options);
    blanks.push_back(prepared.blank);
    // The next sheet's number, told at once: after a blank page the count of
    // kept pages is behind, and the scanner may not tell before it is done.
    const auto tell_next_sheet = [&] {
      last_told.reset();
      request.sender.send(app::msg::ScanProgress{batch, delivered + 1, std::nullopt});
    };
    if (prepared.blank) {
      tell_next_sheet();
      return;
    }
    app::ScannedPage page;
    page.language_name = std::string(request.language_name);
    page.color_mode = request.options.color_mode;
    page.resolution_dpi = request.options.resolution_dpi;
    page.width = prepared.image.width;
    page.height = prepared.image.height;
    page.pixels =
        std::make_shared<const std::vector<std::uint8_t>>(std::move(prepared.image.pixels));
    // A straightened page's file is made from its turned pixels, off this
    // thread so that the feeder does not wait for it.
    page.encoded_image =
        prepared.straightened
            ? encode_png_later(page.pixels, page.width, page.height,
                               [sender = request.sender](const platform::SharedBytes& token) {
                                 sender.send(app::msg::PageEncodingFailed{token});
                               })
            : platform::SharedBytes(encoded);
    PendingText pending{page.encoded_image, page.pixels, page.width, page.height};
    // The recognizer holds the pixels as long as it needs them; the document
    // keeps the file.
    release_pixels(page);
    if (!recognizer) start_recognizer();
    if (*recognizer) {
      page.status_text = kReadingText;
      page.recognition_running = true;
      request.sender.send(app::msg::ScanPageArrived{batch, page});
      // The page next in line keeps its pixels, so that a recognizer that
      // keeps up decodes nothing again; pages behind it wait as their files.
      // A straightened page's PNG may still be in the making (or fail): it
      // is read from the pixels it was made of.
      if (waiting->load() > 0 && !stands_for_png(pending.encoded)) pending.pixels.reset();
      waiting->fetch_add(1);
      to_recognition.send(std::move(pending));
    } else {
      // Without a thread of its own the text is read here, before the next
      // page is asked for.
      ScanReading reading = read_text(pending, code);
      page.status_text = std::move(reading.text.status_text);
      page.recognized_text = std::move(reading.text.recognized_text);
      page.words = std::move(reading.words);
      request.sender.send(app::msg::ScanPageArrived{batch, page});
    }
    if (std::find(blanks.begin(), blanks.end(), true) != blanks.end()) {
      tell_next_sheet();
    } else {
      last_told.reset();
    }
  };
  events.progress = [&](std::uint32_t page, std::uint8_t percent) {
    // Every tenth is enough for the eye, and each one rebuilds the view.
    const auto step = static_cast<std::uint8_t>(percent / 10 * 10);
    if (last_told && *last_told == step) return;
    last_told = step;
    request.sender.send(app::msg::ScanProgress{batch, page, step});
  };
  events.cancel_requested = [&] { return undecodable.has_value() || batch->load(); };

  devices::ScanBatchOutcome outcome =
      service.scan_batch(request.scanner_id, request.options, events);
  if (undecodable) outcome = *undecodable;
  // The recognition worker reads the pages still queued, then ends.
  to_recognition = {};
  request.sender.send(app::msg::ScanBatchFinished{batch, std::move(outcome), std::move(blanks)});
}

void start_batch(app::State& state, ScanRequest request) {
  auto id = std::make_shared<std::atomic<bool>>(false);
  state.scan_batch = app::ScanBatch{id, state.scanned_pages.size(), 0, 1, std::nullopt, false};
  state.scan_in_progress = true;
  show_scan_view(state);
  platform::spawn_worker("qiro-scan-document",
                         [request = std::move(request), service = state.services.service, id] {
                           batch_worker(request, *service, id);
                         });
}

void batch_page_arrived(app::State& state, app::msg::ScanPageArrived& message) {
  if (!state.scan_batch || state.scan_batch->id != message.batch) return;
  state.scanned_pages.push_back(std::move(message.page));
  // Straightened pages whose files are made by now give up their pixels.
  release_pixels_not_reviewed(state);
  ++state.scan_batch->received;
  state.scan_batch->page = state.scan_batch->received + 1;
  state.scan_batch->percent.reset();
  // The settings face counts the pages; after "Cancel" nothing is shown
  // until the batch ends.
  if (state.scan_in_progress && !state.current_page_view) show_scan_view(state);
}

void batch_progress(app::State& state, const app::msg::ScanProgress& message) {
  if (!state.scan_batch || state.scan_batch->id != message.batch) return;
  state.scan_batch->page = message.page;
  state.scan_batch->percent = message.percent;
  if (state.scan_in_progress && !state.current_page_view) show_scan_view(state);
}

void stop_scanning(app::State& state) {
  if (!state.scan_batch || state.scan_batch->stopping) return;
  state.scan_batch->id->store(true);
  state.scan_batch->stopping = true;
  show_scan_view(state);
}

void batch_finished(app::State& state, const app::msg::ScanBatchFinished& message) {
  if (!state.scan_batch || state.scan_batch->id != message.batch) return;
  const app::ScanBatch batch = *state.scan_batch;
  state.scan_batch.reset();
  state.scan_in_progress = false;
  if (two_pass_batch_finished(state, message)) return;
  const devices::ScanBatchOutcome& outcome = message.outcome;
  const auto skipped_count = static_cast<std::uint32_t>(
      std::count(message.blank_pages.begin(), message.blank_pages.end(), true));
  const std::optional<app::Notice> skipped = skipped_notice(skipped_count, batch.received);
  if (batch.received == 0 && !skipped) {
    if (outcome.end != devices::BatchEnd::Finished && outcome.end != devices::BatchEnd::Canceled) {
      // Nothing at all came: an empty feeder or a scanner that failed at
      // once reads as any failed scan. The worker's own text is not shown.
      state.notice = app::Notice{
          "Could not scan this page",
          "Check that the scanner is connected and the paper is positioned, then try again.",
          false};
    }
    show_scan_view(state);
    return;
  }
  if (outcome.end == devices::BatchEnd::Failed || outcome.end == devices::BatchEnd::OneSided) {
    const std::string page = std::to_string(outcome.failed_page);
    state.notice = app::Notice{"Scanning stopped at page " + page,
                               "The pages before it were kept. Check the feeder, then scan page " +
                                   page + " and the rest again.",
                               false};
  } else if (outcome.end == devices::BatchEnd::Canceled) {
    state.notice = app::Notice{"Scanning stopped", "Every page scanned so far was kept.", true};
  } else if (skipped) {
    state.notice = skipped;
  }
  // A stop or a fault tells of itself first; the pages left out still count.
  if (skipped && outcome.end != devices::BatchEnd::Finished) {
    state.notice->detail += " " + blank_pages_skipped(skipped_count) + ".";
  }
  if (batch.received == 0) {
    // Every page read was blank: nothing to review.
    show_scan_view(state);
    return;
  }
  // The first page of the batch comes up for review.
  state.current_page_index = std::min(batch.first_page, state.scanned_pages.size() - 1);
  refresh_view_copy(state);
  reset_selection(state);
  show_scan_view(state);
}

void abandon_batch(app::State& state) {
  if (state.scan_batch) state.scan_batch->id->store(true);
  state.scan_batch.reset();
  state.two_pass.reset();
}

}  // namespace scan
