#pragma once
// Which searchable PDF "Save document" writes: the full-quality file, whose
// page images keep every pixel (the default), or the compact one for
// sending, with JPEG or fax-coded pages and each word over its own place.
// The choice is a toggle group on the result face, kept for the whole run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "devices/service.hpp"
#include "pdf/compact_pdf.hpp"
#include "platform/cell.hpp"
#include "platform/result.hpp"
#include "platform/shared_bytes.hpp"
#include "ui/widget.hpp"

namespace scan {

struct DocumentPage;

inline constexpr std::string_view kPdfChoiceId = "orvane.scan.pdf-quality";
inline constexpr std::string_view kPdfChoiceLabel = "PDF quality";
inline constexpr std::array<std::string_view, 2> kPdfChoiceLabels{"Full quality",
                                                                  "Compact (smaller file)"};

// The reason a document is not saved when a page's image cannot be read
// (`index` from 0).
std::string unreadable_page(std::size_t index);

// Index 1 is the compact file; any other index the full-quality one.
bool compact_chosen(std::size_t choice);

// The labelled toggle group bound to the choice cell.
ui::WidgetPtr pdf_choice_control(const platform::Cell<std::size_t>& choice);

// How a page scanned in each colour mode is stored.
pdf::Appearance appearance_for(devices::ColorMode mode);

// The compact file of the pages, with their words where the engine read any.
// A page the writer cannot store fails the whole save (a file without it
// would lose the page once the document ends); the error is the sentence the
// notice shows.
platform::Result<platform::SharedBytes> compact_document_bytes(std::span<const DocumentPage> pages,
                                                               const pdf::DocumentInfo& info);

}  // namespace scan
