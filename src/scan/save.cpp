/*
 * Saves either the page under review as its PNG or every scanned page as one PDF. A request opens
 * the host's save picker only while none is open. on_save_picked then copies shared handles to the
 * page buffers into a SaveContent and hands it to a worker, which builds the bytes, writes the
 * file and sends the outcome back as a message. For a document, document_saved removes each page
 * whose encoded image is still the handle the save took, and keeps the reviewed page selected if
 * it survives. Encoded-image handles serve as page identity throughout.
 */
#include "scan/save.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <span>
#include <utility>

#include "pdf/pdf_page.hpp"
#include "pdf/searchable_pdf.hpp"
#include "platform/atomic_file.hpp"
#include "platform/utf8.hpp"
#include "platform/worker.hpp"
#include "scan/deferred_png.hpp"
#include "scan/document.hpp"
#include "scan/save_format.hpp"
#include "scan/scan.hpp"
#include "scan/stored_page.hpp"

namespace scan {
namespace {

// The notice titles for one kind of save.
struct SaveTexts {
  const char* success_title;
  const char* failure_title;
};

// Any kind other than Document gets the page titles.
SaveTexts texts_for(app::SaveKind kind) {
  if (kind == app::SaveKind::Document) {
    return {"Scanned document saved", "Could not save scanned document"};
  }
  return {"Scanned page saved", "Could not save scanned page"};
}

void open_picker(app::State& state, app::SaveKind kind) {
  // With no picker service nothing opens, and neither save_kind nor save_picker changes.
  if (!state.services.host.picker) return;
  state.save_kind = kind;
  // save_picker being set is what makes later save requests do nothing until it is cleared.
  state.save_picker = state.services.host.picker->pick(save_picker_request(kind));
}

}  // namespace

platform::PickRequest save_picker_request(app::SaveKind kind) {
  platform::PickRequest request;
  request.mode = platform::PickMode::Save;
  request.accept_label = "Save";
  if (kind == app::SaveKind::Document) {
    request.thread_name = "orvane-scan-document-save-picker";
    request.title = "Save scanned document";
    request.suggested_name = "Scanned document.pdf";
  } else {
    request.thread_name = "orvane-scan-save-picker";
    request.title = "Save scanned page";
    request.suggested_name = "Scanned page.png";
  }
  return request;
}

void request_page_save(app::State& state) {
  // A page save needs a page under review, and no picker may already be open.
  if (state.current_page_view && !state.save_picker) open_picker(state, app::SaveKind::Page);
}

void request_document_save(app::State& state) {
  if (!state.scanned_pages.empty() && !state.save_picker) {
    open_picker(state, app::SaveKind::Document);
  }
}

std::string destination_path(const std::string& picked, app::SaveKind kind) {
  std::filesystem::path path(picked);
  // Any extension the user typed is kept as it is; "scan" becomes "scan.pdf" or "scan.png", while
  // "scan.jpg" stays unchanged.
  if (path.has_extension()) return picked;
  path.replace_extension(kind == app::SaveKind::Document ? "pdf" : "png");
  return path.string();
}

std::string shown_name(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // A file name that is not valid UTF-8 is not shown; the notice says "the page" instead, for
  // documents too.
  return platform::is_valid_utf8(name) ? name : "the page";
}

platform::Result<platform::SharedBytes> content_bytes(const SaveContent& content) {
  // A page save writes the page's PNG bytes through resolve_encoded_image.
  if (content.kind == app::SaveKind::Page) return resolve_encoded_image(content.encoded_image);
  if (content.compact) {
    return compact_document_bytes(content.pages,
                                  pdf::DocumentInfo{content.title, content.creation_time});
  }
  std::vector<pdf::PdfPage> pages;
  pages.reserve(content.pages.size());
  for (std::size_t i = 0; i < content.pages.size(); ++i) {
    const DocumentPage& page = content.pages[i];
    pdf::PdfPage out;
    // One page's RGBA at a time, dropped once it is RGB.
    auto pixels = full_pixels(page.pixels, page.identity, page.width, page.height);
    if (!pixels) return platform::err(unreadable_page(i));
    // A successful but null result leaves out.rgb at its default.
    if (pixels.value()) out.rgb = pdf::rgb_from_rgba(*pixels.value(), page.width, page.height);
    out.text = page.text;
    out.width = page.width;
    out.height = page.height;
    pages.push_back(std::move(out));
  }
  // The whole PDF is built in memory before anything is written.
  return platform::SharedBytes(
      std::make_shared<const std::vector<std::uint8_t>>(pdf::build_searchable_pdf(pages)));
}

void save_worker(const app::MessageSender& sender, const std::string& path,
                 const SaveContent& content) {
  const SaveTexts texts = texts_for(content.kind);
  auto bytes = content_bytes(content);
  // A successful but null or empty result ends the worker without sending any message.
  if (bytes && (!bytes.value() || bytes.value()->empty())) return;
  if (!bytes) {
    // The page's image was never made (its encoding after an edit failed),
    // or the compact writer could not store a page: another location would
    // not help.
    sender.send(app::msg::OperationFinished{app::Notice{
        texts.failure_title,
        content.kind == app::SaveKind::Document
            ? bytes.error()
            : "The edited page could not be prepared. Rotate or crop it again, then export it.",
        false}});
    return;
  }
  // The reason of a failure is not shown: the notice tells what to do.
  const bool written = platform::write_file_atomically(path, *bytes.value()).ok();
  app::Notice notice =
      written ? app::Notice{texts.success_title, "Saved " + shown_name(path) + ".", true}
              : app::Notice{texts.failure_title, "Choose another location and try again.", false};
  // Only a document that was written reports which pages went into the file, by their
  // encoded-image handles; every other outcome sends OperationFinished.
  if (written && content.kind == app::SaveKind::Document) {
    std::vector<platform::SharedBytes> saved;
    saved.reserve(content.pages.size());
    for (const DocumentPage& page : content.pages) saved.push_back(page.identity);
    sender.send(app::msg::ScannedDocumentSaved{std::move(notice), std::move(saved)});
    return;
  }
  sender.send(app::msg::OperationFinished{std::move(notice)});
}

void on_save_picked(app::State& state, app::SaveKind kind, const std::string& picked) {
  SaveContent content;
  content.kind = kind;
  if (kind == app::SaveKind::Page) {
    if (!state.current_page_view) return;
    content.encoded_image = state.current_page_view->encoded_image;
    // An empty buffer that stands for nothing has nothing to save.
    if (!content.encoded_image ||
        (content.encoded_image->empty() && !stands_for_png(content.encoded_image))) {
      return;
    }
  } else {
    // The document may have been emptied while the picker was open; a PDF
    // of no pages is not a saved document.
    if (state.scanned_pages.empty()) {
      state.notice =
          app::Notice{"Could not save scanned document",
                      "The document has no pages any more. Scan a page, then save.", false};
      rebuild_if_shown(state);
      return;
    }
    // Only handles to the pages' buffers are taken here; the PDF itself is
    // built by the worker.
    content.pages.reserve(state.scanned_pages.size());
    for (const app::ScannedPage& page : state.scanned_pages) {
      // A page with no recognized text contributes an empty string.
      content.pages.push_back(DocumentPage{page.pixels, page.encoded_image, page.width, page.height,
                                           page.recognized_text.value_or(""), page.words,
                                           page.color_mode, page.resolution_dpi});
    }
    content.compact = compact_chosen(state.pdf_choice.get());
    // The title comes from the final path, after any extension has been added.
    content.title = pdf::document_title(destination_path(picked, kind));
    content.creation_time = static_cast<std::int64_t>(std::time(nullptr));
  }
  // The content moves into the worker, and the destination is worked out again from the picked
  // name.
  platform::spawn_worker("qiro-save-scanned-page",
                         [sender = state.message_sender, path = destination_path(picked, kind),
                          content = std::move(content)] { save_worker(sender, path, content); });
}

void document_saved(app::State& state, app::msg::ScannedDocumentSaved& message) {
  auto& pages = state.scanned_pages;
  // The reviewed page's handle is taken before any page is erased, so the index can follow that
  // page afterwards.
  const platform::SharedBytes reviewed = state.current_page_index < pages.size()
                                             ? pages[state.current_page_index].encoded_image
                                             : nullptr;
  // A page is the one written only while it holds the very buffer the save
  // took; a page edited since then has changes that are not in the file.
  const auto saved = [&](const app::ScannedPage& page) {
    return std::any_of(
        message.pages.begin(), message.pages.end(),
        [&](const platform::SharedBytes& b) { return b && b == page.encoded_image; });
  };
  std::erase_if(pages, saved);
  const auto kept = std::find_if(pages.begin(), pages.end(), [&](const app::ScannedPage& page) {
    return reviewed && page.encoded_image == reviewed;
  });
  if (kept != pages.end()) {
    // The index follows the reviewed page: with pages A, B and C, C under review, and A and B
    // saved, C is left at index 0.
    state.current_page_index = static_cast<std::size_t>(kept - pages.begin());
  } else {
    // If the reviewed page was removed, the old index is clamped; index 2 with one page left
    // becomes 0.
    state.current_page_index =
        pages.empty() ? 0 : std::min(state.current_page_index, pages.size() - 1);
  }
  // The view copy and selection are renewed only while a page view exists.
  if (state.current_page_view) {
    refresh_view_copy(state);
    reset_selection(state);
  }
  state.discard_requested = false;
  state.notice = std::move(message.notice);
  // The scan view is rebuilt directly; any other view is refreshed instead.
  if (state.shown_view == app::ScreenView::Scan) {
    show_scan_view(state);
  } else {
    app::start_refresh(state);
  }
}

}  // namespace scan
