#pragma once
// The scanned document in the state: the page under review, its view copy,
// the crop selection, and moving between and reordering pages.

#include "state/state.hpp"

namespace scan {

// The page of `scanned_pages` at `current_page_index`, or null.
app::ScannedPage* current_page(app::State& state);

// current_page_view = a copy of the current page, or absent without one;
// the other pages give their pixels up (release_pixels_not_reviewed). A
// current page without pixels is shown at once without them, and its file is
// decoded by the worker "qiro-decode-scanned-page" (start_page_decode), never
// on the calling thread: an A4 colour page takes about a third of a second.
void refresh_view_copy(app::State& state);

// Starts decoding the pixels of the page under review when it holds none and
// no decode is running; the result comes back as PagePixelsDecoded. A worker
// that cannot start leaves the page decoded here, as it must be shown all the
// same.
void start_page_decode(app::State& state);

// PagePixelsDecoded: the page under review takes the pixels when it is the
// very page that was read and still holds none, and the view shows them; a
// file that could not be read gives the notice "Could not show this page".
// Any other result is dropped, and the page now under review, when it waits
// for its pixels, has its decode started.
void page_pixels_decoded(app::State& state, app::msg::PagePixelsDecoded& message);

// Every page but the one under review keeps only its file (see
// scan/stored_page.hpp).
void release_pixels_not_reviewed(app::State& state);

// The crop editor's selection back to the whole page.
void reset_selection(app::State& state);

// PreviousPage, NextPage, MovePageEarlier, MovePageLater and DeletePage:
// change the index or the order, then refresh the view copy, reset the
// selection and rebuild (the settings face once no page is left).
void previous_page(app::State& state);
void next_page(app::State& state);
void move_page_earlier(app::State& state);
void move_page_later(app::State& state);
void delete_page(app::State& state);

}  // namespace scan
