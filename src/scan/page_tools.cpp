/*
 * Applies the rotate and crop tools to the page under review and reports a late PNG encoding
 * failure. Each tool reads the page's full pixels, checks them through rgba_view, and passes the
 * new image to store_edit. store_edit installs a fresh shared pixel buffer and a deferred PNG
 * encoding as the page's encoded image, and clears the recognized text. page_encoding_failed
 * matches a failure's token against the pages' encoded_image handles, so a page edited again or
 * removed no longer matches. After a successful edit, the view copy is refreshed before the scan
 * view is shown again.
 */
#include "scan/page_tools.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "scan/deferred_png.hpp"
#include "scan/document.hpp"
#include "scan/page_pixels.hpp"
#include "scan/scan.hpp"
#include "scan/stored_page.hpp"

namespace scan {
namespace {

// The page takes the edited pixels and a buffer standing for their PNG (made
// off the UI thread), and its recognized text no longer applies.
void store_edit(app::ScannedPage& page, RgbaImage edited, std::string status_text,
                const app::MessageSender& sender) {
  // For a rotation these come out swapped.
  page.width = edited.width;
  page.height = edited.height;
  // The page gets a new shared buffer; anyone still holding the old handle keeps the old pixels
  // unchanged.
  page.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(edited.pixels));
  // The failure callback holds its own copy of the sender, so it does not depend on this call's
  // frame.
  page.encoded_image = encode_png_later(page.pixels, page.width, page.height,
                                        [sender](const platform::SharedBytes& token) {
                                          sender.send(app::msg::PageEncodingFailed{token});
                                        });
  page.recognized_text.reset();
  page.words.reset();
  page.status_text = std::move(status_text);
  // A run started on the old pixels will find no page holding its image handle and will be
  // dropped. The flag is therefore cleared here, because no result will ever clear it.
  page.recognition_stale = true;
  page.recognition_running = false;
}

// The page stays as it was; only the notice changes and the scan view is rebuilt.
void fail(app::State& state, std::string title, std::string detail) {
  state.notice = app::Notice{std::move(title), std::move(detail), false};
  show_scan_view(state);
}

}  // namespace

void rotate_page(app::State& state) {
  app::ScannedPage* page = current_page(state);
  // With no page under review there is nothing to edit, so the view is only rebuilt.
  if (!page) {
    show_scan_view(state);
    return;
  }
  auto pixels = full_pixels(*page);
  if (!pixels) return fail(state, "Could not rotate this page", pixels.error());
  auto view = rgba_view(pixels.value(), page->width, page->height);
  if (!view) return fail(state, "Could not rotate this page", view.error());
  store_edit(*page, rotate_clockwise(view.value()),
             "Text recognition needs updating after rotation.", state.message_sender);
  // The view copy is refreshed before the notice is cleared and the view is shown, so the rebuilt
  // view reads the new pixels.
  refresh_view_copy(state);
  state.notice.reset();
  show_scan_view(state);
}

void apply_crop(app::State& state) {
  const app::CropSelection selection = state.crop_selection.get();
  // The whole-page selection returns before any rebuild or notice.
  if (is_whole_page(selection)) return;
  app::ScannedPage* page = current_page(state);
  if (!page) {
    show_scan_view(state);
    return;
  }
  // An invalid selection is refused before any pixels are decoded.
  if (!crop_selection_valid(selection)) {
    return fail(state, "Could not crop this page", "crop selection was invalid");
  }
  auto pixels = full_pixels(*page);
  if (!pixels) return fail(state, "Could not crop this page", pixels.error());
  auto view = rgba_view(pixels.value(), page->width, page->height);
  if (!view) return fail(state, "Could not crop this page", view.error());
  const PixelRect rect = crop_rectangle(selection, view->width, view->height);
  store_edit(*page, crop(view.value(), rect), "Text recognition needs updating after cropping.",
             state.message_sender);
  refresh_view_copy(state);
  // The old selection was relative to the page before the crop, so it is reset.
  reset_selection(state);
  state.notice.reset();
  show_scan_view(state);
}

void page_encoding_failed(app::State& state, app::msg::PageEncodingFailed& message) {
  const auto& pages = state.scanned_pages;
  const bool present = std::any_of(pages.begin(), pages.end(), [&](const app::ScannedPage& page) {
    // A null token never matches, not even a page whose encoded_image is null.
    return message.page && page.encoded_image == message.page;
  });
  // A page edited again or removed since then has no failed image any more.
  if (!present) return;
  state.notice =
      app::Notice{"Could not finish editing this page",
                  "The edited page is kept and \"Save document\" includes it, but it cannot be "
                  "exported on its own. Rotate or crop it again to retry.",
                  false};
  rebuild_if_shown(state);
}

}  // namespace scan
