/*
 * Tests for print_view, which builds the print screen's widget tree from a snapshot, the document
 * path, the preview state, the chosen printer, the printer's capabilities, the chosen options and
 * the page-range text. ViewHarness owns the copies and two-sided cells and a message channel. The
 * view binds its inputs to those cells and posts into that channel, so a test can check both the
 * built tree and the messages its controls send. The tests walk the tree with visit, find_all,
 * find_control and texts to check the preview box, the card texts and their order, the action bar,
 * the printer dropdown, the failure card, the title fallback, the printer-specific options and the
 * page-range messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "printing/printing.hpp"
#include "support/records.hpp"
#include "support/tree_queries.hpp"
#include "ui/controls.hpp"
#include "ui/widgets.hpp"

namespace {

namespace msg = app::msg;

using support::printer_in;

// A snapshot whose printer list loaded, with empty jobs and scanners.
app::Snapshot snapshot_with(std::vector<devices::PrinterQueue> printers) {
  return app::Snapshot{std::move(printers), std::vector<devices::PrintJob>{},
                       std::vector<devices::Scanner>{}};
}

// The printer list is an error while jobs and scanners are fine, which brings up the failure card.
app::Snapshot printers_failed() {
  return app::Snapshot{platform::err("cups is down"), std::vector<devices::PrintJob>{},
                       std::vector<devices::Scanner>{}};
}

struct ViewHarness {
  // These cells start at one copy and one-sided; the view binds to them directly, so a test sees
  // edits made through the tree.
  platform::Cell<double> copies{1.0};
  platform::Cell<bool> two_sided{false};
  app::MessageSender sender;
  app::MessageReceiver inbox;

  ViewHarness() {
    // The sender goes into every view built; the receiver is polled with try_take to read posted
    // messages in order.
    auto [tx, rx] = platform::channel<app::Message>();
    sender = std::move(tx);
    inbox = std::move(rx);
  }

  // The defaults give the plain view: no capabilities, no chosen options and an empty page range.
  ui::WidgetPtr build(const app::Snapshot& snapshot, const std::string& path,
                      const app::PreviewState& preview, const std::optional<std::string>& printer,
                      const std::optional<devices::PrinterCapabilities>& offered = std::nullopt,
                      const devices::PrintOptions& chosen = {}, const std::string& pages = {}) {
    return printing::print_view(snapshot, path, preview, printer, copies, two_sided, sender,
                                offered, chosen, pages);
  }
};

using support::has_text;

// The container that holds the preview: the parent of the image, the
// progress bar or the "Preview unavailable" column.
const ui::Container* preview_box(const ui::Widget& view) {
  // The box is recognised only by its fixed width of 180; if several containers matched, the last
  // one visited would win.
  const ui::Container* found = nullptr;
  ui::visit(view, [&](const ui::Widget& widget) {
    const auto* box = dynamic_cast<const ui::Container*>(&widget);
    if (box && box->width == 180) found = box;
  });
  return found;
}

// Four bytes per pixel, all set to 200, and no page count; for example, 120 x 170 gives 81,600
// bytes.
app::PreviewReady ready_preview(std::uint32_t width, std::uint32_t height) {
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t{width} * height * 4, 200);
  return app::PreviewReady{width, height, pixels, std::nullopt};
}

TEST(PrintView, PreviewBoxFollowsThePreviewState) {
  ViewHarness h;
  const auto snapshot = snapshot_with({printer_in("Studio_printer", devices::PrinterState::Idle)});
  const auto ready = ready_preview(120, 170);

  {
    // Ready: the box grows to height 220 and the image keeps the preview's own size.
    auto view = h.build(snapshot, "/home/ana/Travel itinerary.pdf", ready, "Studio_printer");
    const ui::Container* box = preview_box(*view);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height, 220);
    const auto* image = dynamic_cast<const ui::Image*>(box->child());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->label, "Preview of Travel itinerary.pdf");
    EXPECT_EQ(image->width, 120u);
    EXPECT_EQ(image->height, 170u);
    EXPECT_EQ(image->pixels, ready.pixels) << "the view shares the bytes, it copies no pixels";
    EXPECT_FALSE(has_text(*view, "Preview unavailable"));
  }
  {
    // Loading: the box is 138 high and holds an indeterminate progress bar.
    auto view = h.build(snapshot, "/tmp/a.pdf", app::PreviewLoading{}, "Studio_printer");
    const ui::Container* box = preview_box(*view);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height, 138);
    const auto* bar = dynamic_cast<const ui::ProgressBar*>(box->child());
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->fraction.has_value()) << "indeterminate";
    EXPECT_EQ(bar->label, "Preparing document preview");
  }
  {
    // Unavailable: the same 138 height, two texts and one icon, and no image anywhere in the view.
    auto view = h.build(snapshot, "/tmp/a.pdf", app::PreviewUnavailable{}, "Studio_printer");
    const ui::Container* box = preview_box(*view);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height, 138);
    EXPECT_EQ(ui::texts(*box), (std::vector<std::string>{"Preview unavailable",
                                                         "The original document is unchanged."}));
    const auto icons = ui::find_all<ui::Icon>(*box);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]->number, 23);
    EXPECT_EQ(icons[0]->size, 42);
    EXPECT_TRUE(ui::find_all<ui::Image>(*view).empty());
  }
}

TEST(PrintView, AReadyPreviewWithTooFewBytesIsShownAsUnavailable) {
  ViewHarness h;
  const auto snapshot = snapshot_with({});
  // A 10 x 10 buffer holds 400 bytes, but height 11 claims 440, so it is too short; a null buffer
  // is refused the same way.
  app::PreviewReady short_buffer = ready_preview(10, 10);
  short_buffer.height = 11;
  const app::PreviewReady no_buffer{4, 4, nullptr, std::nullopt};
  for (const auto& broken : {short_buffer, no_buffer}) {
    auto view = h.build(snapshot, "/tmp/a.pdf", broken, std::nullopt);
    EXPECT_TRUE(ui::find_all<ui::Image>(*view).empty());
    EXPECT_TRUE(has_text(*view, "Preview unavailable"));
  }
}

TEST(PrintView, TextsAndControlsOfTheThreeCards) {
  ViewHarness h;
  // Copies is set before the build, to show that the input reads the existing cell.
  h.copies.set(3.0);
  auto view = h.build(snapshot_with({printer_in("Studio_printer", devices::PrinterState::Idle)}),
                      "/docs/Report.pdf", app::PreviewUnavailable{}, "Studio_printer");
  // The texts in tree order are the header, the document card, the options card, the printer card
  // and the action bar. "Printer" comes twice, as the card title and as the dropdown label. The
  // idle queue reads as "Studio printer (Ready)".
  const std::vector<std::string> expected{
      "Orvane",
      "Print a document",
      "Review the document and choose a printer",
      "Report.pdf",
      "Preview unavailable",
      "The original document is unchanged.",
      "Ready to print",
      "The printer will render this document",
      "Printing options",
      "Copies",
      "Number of copies",
      "Print on both sides",
      "Pages",
      "Pages to print",
      "All pages",
      "Printer",
      "Printer",
      "Choose a printer",
      "Studio printer (Ready)",
      "Choose where to send this document.",
      "Cancel",
      "Print",
  };
  EXPECT_EQ(ui::texts(*view), expected);

  const auto* copies =
      dynamic_cast<const ui::NumberInput*>(ui::find_control(*view, "orvane.print.copies"));
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->min, 1);
  EXPECT_EQ(copies->max, 99);
  EXPECT_TRUE(copies->value.same_cell(h.copies)) << "edits go straight into the state's cell";
  EXPECT_EQ(copies->value.get(), 3.0);

  const auto toggles = ui::find_all<ui::Toggle>(*view);
  ASSERT_EQ(toggles.size(), 1u);
  EXPECT_TRUE(toggles[0]->value.same_cell(h.two_sided));
  // Setting the value through the toggle's cell must change the harness's cell, showing the two
  // are one cell.
  toggles[0]->value.set(true);
  EXPECT_TRUE(h.two_sided.get());

  // Three columns of 260, then the page in the wide frame.
  int fixed_columns = 0;
  // Three fixed columns of width 260 hold the three cards.
  ui::visit(*view, [&](const ui::Widget& w) {
    const auto* c = dynamic_cast<const ui::Container*>(&w);
    if (c && c->width == 260) ++fixed_columns;
  });
  EXPECT_EQ(fixed_columns, 3);
  const auto frames = ui::find_all<ui::Container>(*view);
  ASSERT_FALSE(frames.empty());
  // The first container found is the outer frame, whose width is capped at 1120.
  EXPECT_EQ(frames.front()->max_width, 1120);
  EXPECT_EQ(ui::find_all<ui::Banner>(*view).size(), 0u) << "the print view shows no notice";
}

TEST(PrintView, ActionBarOffersPrintOnlyWithAPrinter) {
  ViewHarness h;
  const auto snapshot = snapshot_with({printer_in("Studio_printer", devices::PrinterState::Idle)});

  // The submit button exists only when a printer is chosen; cancel is always present.
  auto with_printer = h.build(snapshot, "/tmp/a.pdf", app::PreviewLoading{}, "Studio_printer");
  const auto* submit =
      dynamic_cast<const ui::Button*>(ui::find_control(*with_printer, "orvane.print.submit"));
  ASSERT_NE(submit, nullptr);
  EXPECT_EQ(submit->label, "Print");
  EXPECT_EQ(submit->style, ui::ButtonStyle::PlainSecondary);
  EXPECT_FALSE(submit->icon.has_value());
  const auto* cancel =
      dynamic_cast<const ui::Button*>(ui::find_control(*with_printer, "orvane.print.cancel"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->style, ui::ButtonStyle::Plain);

  // Each invoke posts one message, and they arrive in the order the buttons were pressed.
  ASSERT_TRUE(ui::invoke(*with_printer, "orvane.print.submit"));
  ASSERT_TRUE(ui::invoke(*with_printer, "orvane.print.cancel"));
  EXPECT_EQ(h.inbox.try_take(), app::Message{msg::SubmitPrint{}});
  EXPECT_EQ(h.inbox.try_take(), app::Message{msg::CancelPrint{}});

  // No printers, a failed list, and printers present but none chosen: each shows cancel and no
  // submit.
  for (const auto& snap : {snapshot_with({}), printers_failed(), snapshot}) {
    auto without = h.build(snap, "/tmp/a.pdf", app::PreviewLoading{}, std::nullopt);
    EXPECT_EQ(ui::find_control(*without, "orvane.print.submit"), nullptr);
    EXPECT_NE(ui::find_control(*without, "orvane.print.cancel"), nullptr);
  }
}

TEST(PrintView, PrinterChoiceListsEveryQueueAndPostsChoosePrinter) {
  ViewHarness h;
  // Processing reads as Printing, Stopped as Paused, and a false third argument as not accepting.
  // In names, hyphens and underscore runs become single spaces, so "office-laser__2" reads "office
  // laser 2".
  const auto snapshot = snapshot_with({
      printer_in("Studio_printer", devices::PrinterState::Processing),
      printer_in("office-laser__2", devices::PrinterState::Stopped),
      printer_in("Den", devices::PrinterState::Idle, false),
  });
  auto view = h.build(snapshot, "/tmp/a.pdf", app::PreviewUnavailable{}, "office-laser__2");
  const auto* choice =
      dynamic_cast<const ui::Dropdown*>(ui::find_control(*view, "orvane.print.printer"));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->label, "Printer");
  EXPECT_EQ(choice->placeholder, "Choose a printer");
  EXPECT_EQ(choice->current, "office-laser__2");
  ASSERT_EQ(choice->options.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Studio_printer", "Studio printer (Printing)"},
      {"office-laser__2", "office laser 2 (Paused)"},
      {"Den", "Den (Not accepting new documents)"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(choice->options[i].value, expected[i].first);
    EXPECT_EQ(choice->options[i].label, expected[i].second);
  }
  // Selecting index 2 posts the option's value, the queue name, not its label.
  ASSERT_TRUE(ui::select(*view, "orvane.print.printer", 2));
  EXPECT_EQ(h.inbox.try_take(), app::Message{msg::ChoosePrinter{"Den"}});

  // With no printer chosen, current is empty, so the placeholder shows.
  auto none_chosen = h.build(snapshot, "/tmp/a.pdf", app::PreviewUnavailable{}, std::nullopt);
  const auto* empty_choice =
      dynamic_cast<const ui::Dropdown*>(ui::find_control(*none_chosen, "orvane.print.printer"));
  ASSERT_NE(empty_choice, nullptr);
  EXPECT_FALSE(empty_choice->current.has_value());
}

TEST(PrintView, FailedPrinterListShowsTheFailureCardAndNoOptions) {
  ViewHarness h;
  // A failed printer list brings the failure card, whose retry control posts Refresh; the printer
  // dropdown stays, with no options.
  auto view = h.build(printers_failed(), "/tmp/a.pdf", app::PreviewUnavailable{}, std::nullopt);
  EXPECT_TRUE(has_text(*view, "Printers couldn't be checked"));
  EXPECT_TRUE(has_text(*view,
                       "Orvane couldn't get printers right now. Your saved devices and "
                       "documents have not been removed."));
  ASSERT_TRUE(ui::invoke(*view, "orvane.service.retry"));
  EXPECT_EQ(h.inbox.try_take(), app::Message{msg::Refresh{}});
  const auto* choice =
      dynamic_cast<const ui::Dropdown*>(ui::find_control(*view, "orvane.print.printer"));
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(choice->options.empty());

  // Only the printers part matters here.
  app::Snapshot others_failed = snapshot_with({});
  // Errors in jobs and scanners alone add no retry control.
  others_failed.jobs = platform::err("x");
  others_failed.scanners = platform::err("y");
  auto fine = h.build(others_failed, "/tmp/a.pdf", app::PreviewUnavailable{}, std::nullopt);
  EXPECT_EQ(ui::find_control(*fine, "orvane.service.retry"), nullptr);
}

TEST(PrintView, DocumentTitleFallsBackWithoutAUsableFileName) {
  ViewHarness h;
  const auto snapshot = snapshot_with({});
  const auto ready = ready_preview(2, 2);
  struct Case {
    std::string path;
    std::string title;
  };
  // The title is the last path component. The root, a trailing slash, "..", and the three names
  // written with byte escapes all fall back to "Selected document". The image label uses the same
  // title.
  const Case cases[] = {
      {"/home/ana/Résumé 2024.pdf", "Résumé 2024.pdf"},
      {"relative.txt", "relative.txt"},
      {"/", "Selected document"},
      {"/home/ana/", "Selected document"},
      {"/home/ana/..", "Selected document"},
      {"/tmp/\xff\xfe.pdf", "Selected document"},
      {"/tmp/\xc3(.pdf", "Selected document"},
      {"/tmp/\xed\xa0\x80.pdf", "Selected document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto view = h.build(snapshot, c.path, ready, std::nullopt);
    // The first card found is the document card.
    const auto cards = ui::find_all<ui::Card>(*view);
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(cards.front()->title, c.title);
    const auto images = ui::find_all<ui::Image>(*view);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->label, "Preview of " + c.title);
  }
}

// The printer's own options follow the ones every printer has, and every
// text, id and order before them stays; a printer with nothing to choose
// adds nothing.
TEST(PrintView, ThePrintersOwnOptionsComeAfterTheCommonOnes) {
  ViewHarness h;
  const auto snapshot = snapshot_with({printer_in("Studio_printer", devices::PrinterState::Idle)});
  const auto plain =
      h.build(snapshot, "/docs/Report.pdf", app::PreviewUnavailable{}, "Studio_printer");

  devices::PrinterCapabilities limited;
  limited.media = {"iso_a4_210x297mm"};
  limited.media_default = "iso_a4_210x297mm";
  limited.color_modes = {devices::ColorChoice::Monochrome};
  // Empty capabilities and single-value capabilities both give exactly the plain texts and only
  // the printer dropdown.
  for (const auto& offered : {devices::PrinterCapabilities{}, limited}) {
    const auto same =
        h.build(snapshot, "/docs/Report.pdf", app::PreviewUnavailable{}, "Studio_printer", offered);
    EXPECT_EQ(ui::texts(*same), ui::texts(*plain));
    EXPECT_EQ(ui::find_all<ui::Dropdown>(*same).size(), 1U);
  }

  // Two papers and two color modes bring paper and color controls; no orientations or qualities
  // means no controls for those.
  devices::PrinterCapabilities colour;
  colour.media = {"iso_a4_210x297mm", "na_letter_8.5x11in"};
  colour.media_default = "na_letter_8.5x11in";
  colour.color_modes = {devices::ColorChoice::Monochrome, devices::ColorChoice::Color};
  devices::PrintOptions chosen;
  chosen.color = devices::ColorChoice::Color;
  const auto view = h.build(snapshot, "/docs/Report.pdf", app::PreviewUnavailable{},
                            "Studio_printer", colour, chosen);
  std::vector<std::string> expected = ui::texts(*plain);
  const auto after = std::find(expected.begin(), expected.end(), "Print on both sides");
  ASSERT_NE(after, expected.end());
  // Right after the toggle, each new dropdown adds its name twice, then the placeholder "Printer
  // default", then its option labels.
  expected.insert(after + 1, {"Paper size", "Paper size", "Printer default", "A4 (210 x 297 mm)",
                              "Letter (8.5 x 11 in)", "Color", "Color", "Printer default",
                              "Black and white", "Color"});
  EXPECT_EQ(ui::texts(*view), expected);

  const auto* paper =
      dynamic_cast<const ui::Dropdown*>(ui::find_control(*view, "orvane.print.paper"));
  ASSERT_NE(paper, nullptr);
  // Paper shows the capability default because nothing was chosen for it; color shows the chosen
  // value.
  EXPECT_EQ(paper->current, "na_letter_8.5x11in");
  const auto* color =
      dynamic_cast<const ui::Dropdown*>(ui::find_control(*view, "orvane.print.color"));
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->current, "color");
  EXPECT_EQ(ui::find_control(*view, "orvane.print.orientation"), nullptr);
  EXPECT_EQ(ui::find_control(*view, "orvane.print.quality"), nullptr);

  // Selecting an option posts its key with the raw value, not the label.
  ASSERT_TRUE(ui::select(*view, "orvane.print.paper", 0));
  EXPECT_EQ(h.inbox.try_take(), app::Message(msg::ChoosePrintOption{"paper", "iso_a4_210x297mm"}));
  ASSERT_TRUE(ui::select(*view, "orvane.print.color", 0));
  EXPECT_EQ(h.inbox.try_take(), app::Message(msg::ChoosePrintOption{"color", "monochrome"}));
}

// The page range field sits last in the options card; what is wrong with
// its text shows right under it, measured against the previewed page count.
TEST(PrintView, PageRangeFieldSaysWhatIsWrongWithTheRange) {
  ViewHarness h;
  const auto snapshot = snapshot_with({printer_in("Studio_printer", devices::PrinterState::Idle)});
  const std::string form = "Type pages as numbers or ranges, for example 1-3, 5.";
  struct Case {
    std::string text;
    std::optional<std::uint32_t> pages;  // of the previewed document
    std::string problem;                 // empty: none shown
  };
  // Empty text means all pages. The cases then cover a backwards range, page zero, pages past the
  // count with singular wording for one page, an unknown count that skips the bound checks, and
  // malformed text, including an empty item between commas.
  const Case cases[] = {
      {"", 4, ""},
      {"1-3, 4", 4, ""},
      {"3-1", 4, "A range goes from the lower page to the higher one, for example 1-3."},
      {"0", 4, "Pages are counted from 1."},
      {"9", 4, "This document has 4 pages."},
      {"2-5", 1, "This document has 1 page."},
      {"9", std::nullopt, ""},  // the page count is not known: only the form is checked
      {"first page", 4, form},
      {"1,,2", std::nullopt, form},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    app::PreviewReady preview = ready_preview(4, 4);
    preview.page_count = c.pages;
    const auto view =
        h.build(snapshot, "/docs/Report.pdf", preview, "Studio_printer", std::nullopt, {}, c.text);
    const auto* field =
        dynamic_cast<const ui::TextInput*>(ui::find_control(*view, "orvane.print.pages"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->value, c.text);
    // The text right after the "All pages" placeholder is either the problem message or the next
    // card's title.
    const auto all = ui::texts(*view);
    const auto placeholder = std::find(all.begin(), all.end(), "All pages");
    ASSERT_NE(placeholder, all.end());
    ASSERT_NE(placeholder + 1, all.end());
    if (c.problem.empty()) {
      EXPECT_EQ(*(placeholder + 1), "Printer") << "nothing between the field and the next card";
    } else {
      EXPECT_EQ(*(placeholder + 1), c.problem);
    }
  }

  // A loading preview has no page count; editing the field posts the new text as EditPageRange.
  const auto view = h.build(snapshot, "/docs/Report.pdf", app::PreviewLoading{}, "Studio_printer");
  const auto* field =
      dynamic_cast<const ui::TextInput*>(ui::find_control(*view, "orvane.print.pages"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->label, "Pages to print");
  field->edit("2-3");
  EXPECT_EQ(h.inbox.try_take(), app::Message(msg::EditPageRange{"2-3"}));
}

}  // namespace
