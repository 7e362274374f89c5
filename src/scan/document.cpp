#include "scan/document.hpp"
#include "scan/scan.hpp"

#include <algorithm>
#include <utility>

#include "scan/stored_page.hpp"

namespace scan {
namespace {

void after_change(app::State& state) {
  refresh_view_copy(state);
  reset_selection(state);
  show_scan_view(state);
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
  if (!page->pixels) {
    // The page comes up for review: its pixels are decoded while it is the
    // current page. When its file cannot be read it is still shown (its
    // text, its place in the document) and keeps that file.
    auto pixels = full_pixels(*page);
    if (pixels) {
      page->pixels = std::move(pixels).value();
    } else {
      state.notice = app::Notice{"Could not show this page", pixels.error(), false};
    }
  }
  state.current_page_view = *page;
  release_pixels_not_reviewed(state);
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
