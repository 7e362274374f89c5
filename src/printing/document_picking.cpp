/*
 * Starts the print flow once a document is picked. It builds the picker request, chooses a printer
 * from the latest snapshot and starts two workers: one makes a preview picture and one reads the
 * chosen printer's capabilities. The preview answers through a oneshot receiver kept in state. The
 * capabilities arrive as a PrinterCapabilitiesRead message, which dispatch ignores when another
 * printer has been chosen since.
 */
#include "printing/document_picking.hpp"

#include <utility>

#include "platform/channel.hpp"
#include "platform/worker.hpp"
#include "printing/preview_image_service.hpp"
#include "printing/printing.hpp"
#include "views/dashboard.hpp"

namespace printing {

platform::PickRequest document_pick_request() {
  platform::PickRequest request;
  request.mode = platform::PickMode::Open;
  request.title = "Choose a document to print";
  request.accept_label = "Choose";
  request.thread_name = "orvane-document-picker";
  request.filters.push_back(platform::FileFilter{
      "Documents and images", {"application/pdf", "image/png", "image/jpeg", "text/plain"}, {}});
  // No types and no patterns: every file.
  request.filters.push_back(platform::FileFilter{"All files", {}, {}});
  return request;
}

// The default queue wins, then the first one listed. There is no printer when the snapshot is
// missing, its printer list failed or it lists none.
std::optional<std::string> preselected_printer(const std::optional<app::Snapshot>& snapshot) {
  if (!snapshot || !snapshot->printers.ok()) return std::nullopt;
  const auto& queues = snapshot->printers.value();
  for (const devices::PrinterQueue& queue : queues) {
    if (queue.is_default) return queue.name;
  }
  if (queues.empty()) return std::nullopt;
  return queues.front().name;
}

void start_preview(app::State& state) {
  if (!state.selected_document) return;
  // The state keeps only this receiver, so an earlier preview's answer is no longer awaited.
  auto [sender, receiver] = platform::oneshot<std::optional<devices::PreviewImage>>();
  state.preview = app::PreviewLoading{};
  state.preview_receiver = std::move(receiver);
  platform::spawn_worker("qiro-print-preview",
                         [sender = std::move(sender), path = *state.selected_document,
                          service = state.services.preview] {
                           // Without a preview service the worker ends without sending, which the
                           // poll reads as "no picture".
                           if (!service) return;
                           const std::uint8_t category = service->category_for_path(path);
                           sender.send(service->generate(path, category, kMaxPreviewSide));
                         });
}

void read_printer_capabilities(app::State& state) {
  // Cleared before the worker starts, so options read for an earlier printer are never applied to
  // this one; with no printer nothing is requested.
  state.printer_capabilities.reset();
  state.print_choices = {};
  if (!state.selected_printer) return;
  platform::spawn_worker(
      "qiro-printer-options", [sender = state.message_sender, service = state.services.service,
                               queue = *state.selected_printer] {
        auto offered = service->printer_capabilities(queue);
        // A failed read is sent as nullopt, which the handler turns into default capabilities.
        sender.send(app::msg::PrinterCapabilitiesRead{
            queue, offered ? std::optional(std::move(offered.value())) : std::nullopt});
      });
}

void on_document_picker_failed(app::State& state) {
  state.notice = app::Notice{"Could not open the file picker",
                             "Try again, or print from the document's app.", false};
  views::show_dashboard(state);
}

void on_document_picked(app::State& state, const std::string& path) {
  // Both workers read the selection, so it is set first; the print view is shown while both are
  // still pending.
  state.selected_document = path;
  state.selected_printer = preselected_printer(state.snapshot);
  start_preview(state);
  read_printer_capabilities(state);
  show_print_view(state);
}

}  // namespace printing
