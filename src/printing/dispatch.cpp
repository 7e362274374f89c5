#include <optional>
#include <string>
#include <utility>

#include "devices/records.hpp"
#include "printing/copies.hpp"
#include "printing/document_name.hpp"
#include "printing/document_picking.hpp"
#include "printing/page_ranges.hpp"
#include "printing/print_choices.hpp"
#include "printing/printing.hpp"
#include "views/dashboard.hpp"

namespace printing {
namespace {

void abandon_preview(app::State& state) {
  state.preview = app::PreviewUnavailable{};
  state.preview_receiver.reset();
}

void reset_print_options(app::State& state) {
  state.copies.set(1.0);
  state.two_sided.set(false);
  state.printer_capabilities.reset();
  state.print_choices = {};
  state.page_range_text.clear();
}

// What is wrong with a page range as the print view would show it; empty
// when it would be taken.
std::string page_range_problem(const app::State& state, const std::string& text) {
  auto checked = page_ranges_for_submission(text, previewed_page_count(state.preview));
  return checked.ok() ? std::string() : checked.error();
}

void print_document(app::State& state) {
  if (state.document_picker) return;
  reset_print_options(state);
  abandon_preview(state);
  const std::shared_ptr<platform::FilePicker> picker = state.services.host.picker;
  if (!picker) {
    on_document_picker_failed(state);
    return;
  }
  platform::Receiver<platform::PickOutcome> outcome = picker->pick(document_pick_request());
  if (!outcome) {
    // The picker could not be started; waiting for an outcome would leave a
    // dead receiver polled forever.
    on_document_picker_failed(state);
    return;
  }
  state.document_picker = std::move(outcome);
}

void choose_printer(app::State& state, std::string queue) {
  state.selected_printer = std::move(queue);
  read_printer_capabilities(state);
  show_print_view(state);
}

void printer_capabilities_read(app::State& state, app::msg::PrinterCapabilitiesRead& read) {
  // An answer about a printer that is no longer chosen changes nothing.
  if (read.queue != state.selected_printer) return;
  state.printer_capabilities = read.capabilities.value_or(devices::PrinterCapabilities{});
  if (state.shown_view == app::ScreenView::Print) show_print_view(state);
}

void choose_print_option(app::State& state, const app::msg::ChoosePrintOption& choice) {
  if (!state.printer_capabilities ||
      !apply_print_choice(state.print_choices, *state.printer_capabilities, choice.option,
                          choice.value)) {
    return;
  }
  if (state.shown_view == app::ScreenView::Print) show_print_view(state);
}

void edit_page_range(app::State& state, std::string text) {
  const std::string shown_problem = page_range_problem(state, state.page_range_text);
  state.page_range_text = std::move(text);
  // The field keeps what the user types by itself; the view is rebuilt only
  // when the message under it comes or goes, so typing is not interrupted.
  if (state.shown_view == app::ScreenView::Print &&
      page_range_problem(state, state.page_range_text) != shown_problem) {
    show_print_view(state);
  }
}

void submit_print(app::State& state) {
  // A page range that would be refused keeps the document and printer
  // chosen: nothing is sent, and the view says what to correct.
  std::vector<devices::PageRange> pages;
  if (state.selected_document && state.selected_printer) {
    auto checked =
        page_ranges_for_submission(state.page_range_text, previewed_page_count(state.preview));
    if (!checked.ok()) {
      if (state.shown_view == app::ScreenView::Print) show_print_view(state);
      return;
    }
    pages = std::move(checked).value();
  }
  std::optional<std::string> path = std::exchange(state.selected_document, std::nullopt);
  std::optional<std::string> queue = std::exchange(state.selected_printer, std::nullopt);
  if (!path || !queue) return;

  const std::string document = document_name_for_notice(*path);
  const std::string printer = devices::display_name(*queue);
  abandon_preview(state);
  devices::PrintOptions options = std::exchange(state.print_choices, {});
  state.printer_capabilities.reset();
  options.copies = copies_for_submission(state.copies.get());
  options.two_sided = state.two_sided.get();
  options.pages = std::move(pages);
  state.page_range_text.clear();

  app::NoticeTexts texts{
      .success_title = "Document sent to printer",
      .success_detail = document + " was sent to " + printer + ".",
      .failure_title = "Could not print document",
      .failure_detail = document + " was not sent. Check the printer and try again.",
  };
  app::Notice not_sent{texts.failure_title, texts.failure_detail, false};
  const bool started = app::start_printing_worker(
      state, "qiro-print-document", std::move(texts),
      [queue = std::move(*queue), path = std::move(*path),
       options = std::move(options)](devices::PrintScanService& service) {
        return service.print_document(queue, path, options);
      });
  if (!started) {
    // The selection is already gone, so "Print" in the view on screen would
    // do nothing: say that the document was not sent, where printing can
    // start again.
    state.notice = std::move(not_sent);
    views::show_dashboard(state);
  }
}

void cancel_print(app::State& state) {
  state.selected_document.reset();
  abandon_preview(state);
  state.selected_printer.reset();
  reset_print_options(state);
  views::show_dashboard(state);
}

}  // namespace

void handle(app::State& state, app::msg::PrintDocument& /*message*/) { print_document(state); }
void handle(app::State& state, app::msg::ChoosePrinter& message) {
  choose_printer(state, std::move(message.queue));
}
void handle(app::State& state, app::msg::SubmitPrint& /*message*/) { submit_print(state); }
void handle(app::State& state, app::msg::CancelPrint& /*message*/) { cancel_print(state); }
void handle(app::State& state, app::msg::PrinterCapabilitiesRead& message) {
  printer_capabilities_read(state, message);
}
void handle(app::State& state, app::msg::ChoosePrintOption& message) {
  choose_print_option(state, message);
}
void handle(app::State& state, app::msg::EditPageRange& message) {
  edit_page_range(state, std::move(message.text));
}

}  // namespace printing
