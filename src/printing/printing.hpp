#pragma once
// Printing a picked document: the picker, the preview, the print view and the
// submission. Everything here runs on the UI thread except the workers it
// starts.
//
// The pieces behind these entry points: document_picking.hpp (the picker
// request, the preselected printer, the preview worker), copies.hpp,
// document_name.hpp and preview_image_service.hpp (Qt and poppler).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "devices/preview_service.hpp"
#include "platform/cell.hpp"
#include "state/message.hpp"
#include "state/snapshot.hpp"
#include "state/state.hpp"
#include "ui/widget.hpp"

namespace printing {

// The printing kinds, one handler each; the dispatcher picks by overload, so
// a kind nobody handles does not compile.
void handle(app::State& state, app::msg::PrintDocument& message);
void handle(app::State& state, app::msg::ChoosePrinter& message);
void handle(app::State& state, app::msg::SubmitPrint& message);
void handle(app::State& state, app::msg::CancelPrint& message);
void handle(app::State& state, app::msg::PrinterCapabilitiesRead& message);
void handle(app::State& state, app::msg::ChoosePrintOption& message);
void handle(app::State& state, app::msg::EditPageRange& message);

// A path came back from the document picker.
void on_document_picked(app::State& state, const std::string& path);

// The print view, built from the state's parts (pure). The printer's own
// options get controls only for what `offered` holds. The page range field
// (showing `page_range_text`) is always there: cupsd applies page ranges to
// the document itself, whatever the device behind the queue can do.
ui::WidgetPtr print_view(const app::Snapshot& snapshot, const std::string& document_path,
                         const app::PreviewState& preview,
                         const std::optional<std::string>& selected_printer,
                         const platform::Cell<double>& copies,
                         const platform::Cell<bool>& two_sided, const app::MessageSender& sender,
                         const std::optional<devices::PrinterCapabilities>& offered = std::nullopt,
                         const devices::PrintOptions& chosen = {},
                         const std::string& page_range_text = {});

// The number of pages the preview found in the document, when it knows.
std::optional<std::uint32_t> previewed_page_count(const app::PreviewState& preview);

// Replaces the state's view with the print view; nothing without a snapshot
// or a picked document.
void show_print_view(app::State& state);

// The real preview image service (PDF first page, images, text files).
devices::PreviewServicePtr make_preview_service();

}  // namespace printing
