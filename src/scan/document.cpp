#include "scan/document.hpp"
#include "scan/scan.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/worker.hpp"
#include "scan/stored_page.hpp"

namespace scan {
namespace {

void after_change(app::State& state) {
  refresh_view_copy(state);
  reset_selection(state);
  show_scan_view(state);
}

// When the page's file cannot be read, the page is still shown (its text,
// its place in the document) and keeps that file.
void take_decoded_pixels(app::State& state, app::ScannedPage& page,
                         platform::Result<platform::SharedBytes> pixels) {
  if (pixels) {
    page.pixels = std::move(pixels).value();
  } else {
    state.notice = app::Notice{"Could not show this page", pixels.error(), false};
  }
}

}  // namespace

app::ScannedPage* current_page(app::State& state) {
  if (state.current_page_index >= state.scanned_pages.size()) return nullptr;
  return &state.scanned_pages[state.current_page_index];
}

void release_pixels_not_reviewed(app::State& state) {
  auto& pages = state.scanned_pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!state.current_page_view || i != state.current_page_index) release_pixels(pages[i]);
  }
}

void refresh_view_copy(app::State& state) {
  app::ScannedPage* page = current_page(state);
  if (!page) {
    state.current_page_view.reset();
    release_pixels_not_reviewed(state);
    return;
  }
  // The page comes up for review: it is shown at once (its text, its place
  // in the document, its size) and its pixels follow from a worker.
  if (!page->pixels) start_page_decode(state);
  state.current_page_view = *page;
  release_pixels_not_reviewed(state);
}

void start_page_decode(app::State& state) {
  app::ScannedPage* page = current_page(state);
  if (!page || page->pixels || !has_file_to_decode(page->encoded_image)) return;
  // One decode at a time: the one running for a page the user has left ends
  // first, and its message starts the decode of the page now under review.
  if (state.decoding_page) return;
  // The worker holds its own handle to the page's file; that handle names
  // the page when the pixels come back.
  auto decode = [sender = state.message_sender, encoded = page->encoded_image, width = page->width,
                 height = page->height] {
    sender.send(app::msg::PagePixelsDecoded{encoded, full_pixels(nullptr, encoded, width, height)});
  };
  const bool started = platform::spawn_worker("qiro-decode-scanned-page", std::move(decode));
  if (started) {
    state.decoding_page = page->encoded_image;
    return;
  }
  // Without a thread of its own the page is decoded here, as it must be
  // shown whole all the same.
  take_decoded_pixels(state, *page, full_pixels(*page));
}

void page_pixels_decoded(app::State& state, app::msg::PagePixelsDecoded& message) {
  if (message.page && state.decoding_page == message.page) state.decoding_page.reset();
  app::ScannedPage* page = current_page(state);
  // Only the very page still under review, still without pixels, takes
  // them: after "Scan another page", "Back to Orvane" or a move to another
  // page, or after an edit gave the page new pixels, the result is dropped
  // (with it the pixels), so that only the page under review holds any.
  const bool wanted = page && message.page && state.current_page_view &&
                      page->encoded_image == message.page &&
                      state.current_page_view->encoded_image == message.page && !page->pixels;
  if (!wanted) {
    // The page the user moved on to may be waiting behind this decode; it is
    // shown again only when it could not wait for a worker after all.
    if (state.current_page_view && page && !page->pixels) {
      const std::optional<app::Notice> before = state.notice;
      refresh_view_copy(state);
      if (page->pixels || state.notice != before) rebuild_if_shown(state);
    }
    return;
  }
  take_decoded_pixels(state, *page, std::move(message.pixels));
  state.current_page_view = *page;
  release_pixels_not_reviewed(state);
  rebuild_if_shown(state);
}

void reset_selection(app::State& state) { state.crop_selection.set(app::CropSelection{}); }

void previous_page(app::State& state) {
  if (state.current_page_index > 0) --state.current_page_index;
  after_change(state);
}

void next_page(app::State& state) {
  if (state.current_page_index + 1 < state.scanned_pages.size()) ++state.current_page_index;
  after_change(state);
}

void move_page_earlier(app::State& state) {
  const std::size_t index = state.current_page_index;
  if (index > 0 && index < state.scanned_pages.size()) {
    std::swap(state.scanned_pages[index], state.scanned_pages[index - 1]);
    state.current_page_index = index - 1;
  }
  after_change(state);
}

void move_page_later(app::State& state) {
  const std::size_t index = state.current_page_index;
  if (index + 1 < state.scanned_pages.size()) {
    std::swap(state.scanned_pages[index], state.scanned_pages[index + 1]);
    state.current_page_index = index + 1;
  }
  after_change(state);
}

void delete_page(app::State& state) {
  auto& pages = state.scanned_pages;
  if (state.current_page_index < pages.size()) {
    pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(state.current_page_index));
    state.current_page_index =
        pages.empty() ? 0 : std::min(state.current_page_index, pages.size() - 1);
  }
  after_change(state);
}

}  // namespace scan
