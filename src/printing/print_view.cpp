/*
 * Builds the print screen as a widget tree from the application state. The tree holds a header, an
 * optional service-failure card, and a row of three fixed-width cards (document preview, printing
 * options, printer) inside a scrollable area, with a Cancel/Print bar below a divider. The
 * controls never change state themselves; each one sends a message (EditPageRange,
 * ChoosePrintOption, ChoosePrinter, CancelPrint, SubmitPrint) through the sender. The preview's
 * page count feeds the page range check, so the note under the field comes from the same
 * page_ranges_for_submission result. show_print_view feeds app::State into print_view and records
 * the Print view as shown.
 */
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "devices/records.hpp"
#include "printing/document_name.hpp"
#include "printing/page_ranges.hpp"
#include "printing/print_choices.hpp"
#include "printing/printing.hpp"
#include "views/blocks.hpp"
#include "views/service_failure.hpp"

namespace printing {
namespace {

constexpr int kColumnWidth = 260;
constexpr int kPreviewWidth = 180;
constexpr int kReadyPreviewHeight = 220;
constexpr int kPlaceholderPreviewHeight = 138;
constexpr int kUnavailableIcon = 23;

std::unique_ptr<ui::Container> preview_box(int height, ui::WidgetPtr content) {
  auto box = std::make_unique<ui::Container>();
  box->width = kPreviewWidth;
  box->height = height;
  box->with_child(std::move(content));
  return box;
}

// A ready picture whose bytes do not cover its stated size would make the
// host read past the buffer; it is shown as unavailable instead.
bool pixels_cover(const app::PreviewReady& ready) {
  if (!ready.pixels || ready.width == 0 || ready.height == 0) return false;
  // Each pixel takes 4 bytes (RGBA8888). The product is formed in 64 bits, so very large stated
  // sizes cannot wrap. For example, 180 x 220 pixels needs 158400 bytes.
  const auto needed = static_cast<std::uint64_t>(ready.width) * ready.height * 4;
  return ready.pixels->size() >= needed;
}

ui::WidgetPtr unavailable_preview() {
  auto column = std::make_unique<ui::Column>();
  column->push(views::icon(kUnavailableIcon, 42));
  column->push(views::gap(10));
  column->push(views::body_text("Preview unavailable"));
  column->push(views::supporting_text("The original document is unchanged."));
  return preview_box(kPlaceholderPreviewHeight, std::move(column));
}

ui::WidgetPtr document_preview(const app::PreviewState& preview, const std::string& document_name) {
  if (const auto* ready = std::get_if<app::PreviewReady>(&preview)) {
    // The size check happens before the Image widget is built, so the widget never receives a
    // buffer smaller than its stated size.
    if (!pixels_cover(*ready)) return unavailable_preview();
    auto image = std::make_unique<ui::Image>();
    image->pixels = ready->pixels;
    image->width = ready->width;
    image->height = ready->height;
    image->label = "Preview of " + document_name;
    return preview_box(kReadyPreviewHeight, std::move(image));
  }
  if (std::holds_alternative<app::PreviewLoading>(preview)) {
    return preview_box(kPlaceholderPreviewHeight,
                       views::indeterminate_progress_bar("Preparing document preview"));
  }
  // Any state that is neither ready nor loading shows the unavailable placeholder.
  return unavailable_preview();
}

ui::WidgetPtr labelled_row(std::string label, ui::WidgetPtr control) {
  auto row = std::make_unique<ui::Row>();
  row->push(views::body_text(std::move(label)));
  // The spacer pushes the control to the row's right edge, away from its label.
  row->push(std::make_unique<ui::Spacer>());
  row->push(std::move(control));
  return row;
}

ui::WidgetPtr document_card(const std::string& document_name, const app::PreviewState& preview) {
  auto content = std::make_unique<ui::Column>();
  content->push(document_preview(preview, document_name));
  content->push(views::gap(10));
  content->push(views::body_text("Ready to print"));
  content->push(views::supporting_text("The printer will render this document"));
  return views::titled_card(document_name, nullptr, std::move(content));
}

// The page range field, and under it what is wrong with the text when it
// would be refused.
void push_page_range(ui::Column& content, const std::string& text,
                     std::optional<std::uint32_t> page_count, const app::MessageSender& sender) {
  auto field = std::make_unique<ui::TextInput>();
  field->id = "orvane.print.pages";
  field->label = "Pages to print";
  field->placeholder = "All pages";
  field->value = text;
  // The sender is captured by value, so the callback owns its own copy and does not depend on this
  // function's arguments after it returns.
  field->on_edit = [sender](const std::string& edited) {
    sender.send(app::msg::EditPageRange{edited});
  };
  content.push(views::gap(18));
  content.push(labelled_row("Pages", std::move(field)));
  // The text is checked on every build. Until the preview has a page count, only the form of the
  // text is checked.
  const auto checked = page_ranges_for_submission(text, page_count);
  if (!checked.ok()) {
    content.push(views::gap(6));
    content.push(views::supporting_text(checked.error()));
  }
}

ui::WidgetPtr options_card(const platform::Cell<double>& copies,
                           const platform::Cell<bool>& two_sided,
                           const std::optional<devices::PrinterCapabilities>& offered,
                           const devices::PrintOptions& chosen, const std::string& page_range_text,
                           std::optional<std::uint32_t> page_count,
                           const app::MessageSender& sender) {
  auto copies_input = std::make_unique<ui::NumberInput>();
  copies_input->id = "orvane.print.copies";
  copies_input->label = "Number of copies";
  copies_input->min = 1;
  // The copies field accepts 1 to 99.
  copies_input->max = 99;
  copies_input->value = copies;

  auto both_sides = std::make_unique<ui::Toggle>();
  both_sides->value = two_sided;

  auto content = std::make_unique<ui::Column>();
  content->push(labelled_row("Copies", std::move(copies_input)));
  content->push(views::gap(18));
  content->push(labelled_row("Print on both sides", std::move(both_sides)));
  // The printer's own options come after the ones every printer has, and
  // only once the printer has said what it offers.
  if (offered) {
    for (ChoiceControl& control : print_choice_controls(*offered, chosen)) {
      auto choice = std::make_unique<ui::Dropdown>();
      choice->id = std::move(control.id);
      // The label is copied here, not moved, because the same string is moved into the row's
      // caption below. Moving it here would leave that caption empty.
      choice->label = control.label;
      choice->placeholder = "Printer default";
      choice->options = std::move(control.options);
      choice->current = std::move(control.current);
      // The option name is captured by copy, so each dropdown reports its own option even though
      // `control` is a loop temporary.
      choice->on_choose = [sender, option = control.option](const std::string& value) {
        sender.send(app::msg::ChoosePrintOption{option, value});
      };
      content->push(views::gap(18));
      content->push(labelled_row(std::move(control.label), std::move(choice)));
    }
  }
  push_page_range(*content, page_range_text, page_count, sender);
  return views::titled_card("Printing options", nullptr, std::move(content));
}

std::vector<ui::DropdownOption> printer_options(const app::Snapshot& snapshot) {
  std::vector<ui::DropdownOption> options;
  // When the printer list could not be read, the dropdown has no options and shows only its
  // placeholder.
  if (!snapshot.printers.ok()) return options;
  for (const devices::PrinterQueue& queue : snapshot.printers.value()) {
    options.push_back(
        {queue.name, devices::display_name(queue.name) + " (" + devices::status_word(queue) + ")"});
  }
  return options;
}

ui::WidgetPtr printer_card(const app::Snapshot& snapshot,
                           const std::optional<std::string>& selected_printer,
                           const app::MessageSender& sender) {
  auto choice = std::make_unique<ui::Dropdown>();
  choice->id = "orvane.print.printer";
  choice->label = "Printer";
  choice->placeholder = "Choose a printer";
  choice->options = printer_options(snapshot);
  choice->current = selected_printer;
  choice->on_choose = [sender](const std::string& queue) {
    sender.send(app::msg::ChoosePrinter{queue});
  };

  auto content = std::make_unique<ui::Column>();
  content->push(std::move(choice));
  content->push(views::gap(10));
  content->push(views::supporting_text("Choose where to send this document."));
  return views::titled_card("Printer", nullptr, std::move(content));
}

ui::WidgetPtr fixed_width(ui::WidgetPtr child) {
  auto container = std::make_unique<ui::Container>();
  container->width = kColumnWidth;
  container->with_child(std::move(child));
  return container;
}

}  // namespace

std::optional<std::uint32_t> previewed_page_count(const app::PreviewState& preview) {
  // The count exists only for a ready preview, and even then it can be empty, as it is for text
  // documents.
  if (const auto* ready = std::get_if<app::PreviewReady>(&preview)) return ready->page_count;
  return std::nullopt;
}

ui::WidgetPtr print_view(const app::Snapshot& snapshot, const std::string& document_path,
                         const app::PreviewState& preview,
                         const std::optional<std::string>& selected_printer,
                         const platform::Cell<double>& copies,
                         const platform::Cell<bool>& two_sided, const app::MessageSender& sender,
                         const std::optional<devices::PrinterCapabilities>& offered,
                         const devices::PrintOptions& chosen, const std::string& page_range_text) {
  const std::string document_name = document_name_for_view(document_path);

  auto page = std::make_unique<ui::Column>();
  page->push(
      views::page_header("Print a document", "Review the document and choose a printer", sender));
  page->push(views::gap(16));
  // The failure card and its gap are added only when service_failure_card returns a widget.
  if (auto failure = views::service_failure_card(
          views::failed_categories(snapshot, true, false, false), sender)) {
    page->push(std::move(failure));
    page->push(views::gap(12));
  }
  auto cards = std::make_unique<ui::Row>();
  cards->push(fixed_width(document_card(document_name, preview)));
  cards->push(fixed_width(options_card(copies, two_sided, offered, chosen, page_range_text,
                                       previewed_page_count(preview), sender)));
  cards->push(fixed_width(printer_card(snapshot, selected_printer, sender)));
  page->push(std::move(cards));
  page->push(views::gap(24));

  auto scrolling = std::make_unique<ui::Scrollable>();
  scrolling->with_child(std::move(page));

  auto actions = std::make_unique<ui::Row>();
  actions->push(std::make_unique<ui::Spacer>());
  actions->push(
      views::plain_button("orvane.print.cancel", "Cancel", sender, app::msg::CancelPrint{}));
  // The Print button exists only once a printer is selected, so this view cannot send SubmitPrint
  // without one.
  if (selected_printer) {
    actions->push(
        views::plain_button("orvane.print.submit", "Print", sender, app::msg::SubmitPrint{}, true));
  }

  auto whole = std::make_unique<ui::Column>();
  whole->push(std::move(scrolling));
  whole->push(views::gap(8));
  whole->push(std::make_unique<ui::Divider>());
  whole->push(views::gap(12));
  whole->push(std::move(actions));
  return views::page_frame(std::move(whole), views::kWidePage);
}

void show_print_view(app::State& state) {
  // Both values are required, because print_view dereferences them.
  if (!state.snapshot || !state.selected_document) return;
  app::set_content(
      state, print_view(*state.snapshot, *state.selected_document, state.preview,
                        state.selected_printer, state.copies, state.two_sided, state.message_sender,
                        state.printer_capabilities, state.print_choices, state.page_range_text));
  // The shown view is recorded only after the new content is set, and not when the early return
  // above is taken.
  state.shown_view = app::ScreenView::Print;
}

}  // namespace printing
