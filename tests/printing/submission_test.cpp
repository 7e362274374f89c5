/*
 * End-to-end tests of the printing task, run through Fixture: picking a document, choosing a
 * printer, submitting, cancelling, reading printer capabilities and checking page ranges. Fixture
 * starts the app with an in-memory service, a scripted preview and a scripted picker. send calls
 * printing::handle directly, while pump_until drives update until a condition holds. A submit
 * clears the task at once and starts a worker; the result then arrives as a notice, and the
 * refresh that follows brings up the dashboard. print_calls filters the service's call log down to
 * the print calls.
 */
#include <gtest/gtest.h>

#include "app/dispatch.hpp"
#include "platform/worker.hpp"
#include "printing_fixture.hpp"

namespace {

using printtest::Fixture;
using printtest::is_dashboard;
using printtest::is_print_view;
namespace msg = app::msg;

// Calls made to the service apart from the refresh lists.
std::vector<std::string> print_calls(const support::InMemoryService& service) {
  std::vector<std::string> out;
  // rfind at position 0 is a prefix test, so only calls starting with "print_document" are kept.
  for (const auto& call : service.calls()) {
    if (call.rfind("print_document", 0) == 0) out.push_back(call);
  }
  return out;
}

TEST(Submission, SendsTheDocumentWithConvertedCopiesAndReportsOnTheDashboard) {
  struct Case {
    std::string name;
    double copies;
    bool two_sided;
    bool fails;
    std::string call;
    app::Notice notice;
  };
  // Copies are converted before sending: 2.5 becomes 2, and 120 becomes 99. The last notice field
  // is true only for the sent case.
  const Case cases[] = {
      {"sent",
       2.5,
       true,
       false,
       "print_document office-laser__2 /home/ana/Report.pdf 2 two-sided",
       {"Document sent to printer", "Report.pdf was sent to office laser 2.", true}},
      {"not sent",
       120,
       false,
       true,
       "print_document office-laser__2 /home/ana/Report.pdf 99 one-sided",
       {"Could not print document", "Report.pdf was not sent. Check the printer and try again.",
        false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // The service fails print_document with an error code, which yields the failure notice.
    if (c.fails) f.service->fail("print_document", "client-error-document-format");
    f.start_with_snapshot();
    f.pick("/home/ana/Report.pdf");
    app::dispatch(f.state(), msg::ChoosePrinter{"office-laser__2"});
    f.state().copies.set(c.copies);
    f.state().two_sided.set(c.two_sided);
    // The worker record is cleared so that only workers started by the submit are listed.
    platform::clear_started_workers();
    const ui::Widget* print_view = f.content();

    // Selection and preview are cleared at once, but the screen keeps the same view until the
    // refresh; copies and two-sided keep their values.
    f.send(msg::SubmitPrint{});
    EXPECT_EQ(f.content(), print_view) << "the view on screen stays until the refresh";
    EXPECT_FALSE(f.state().selected_document.has_value());
    EXPECT_FALSE(f.state().selected_printer.has_value());
    EXPECT_TRUE(std::holds_alternative<app::PreviewUnavailable>(f.state().preview));
    EXPECT_EQ(f.state().copies.get(), c.copies) << "kept until the next print task";
    EXPECT_EQ(f.state().two_sided.get(), c.two_sided);
    EXPECT_EQ(platform::started_workers(), std::vector<std::string>{"qiro-print-document"});

    // There are two waits: first for the notice, then for the refresh receiver to clear, when the
    // dashboard showing the notice is built.
    ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
    EXPECT_EQ(f.state().notice, c.notice);
    EXPECT_EQ(print_calls(*f.service), std::vector<std::string>{c.call});
    ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
    EXPECT_TRUE(is_dashboard(f.content()));
    EXPECT_TRUE(printtest::has_text(f.content(), c.notice.title));
  }
}

TEST(Submission, PressingPrintAgainInTheStillVisibleViewSendsNothing) {
  Fixture f;
  f.start_with_snapshot();
  // Holding the service keeps the print call pending. The second press finds the document and
  // printer already cleared, so exactly one call is made.
  f.service->hold();
  f.pick("/docs/a.pdf");
  f.send(msg::SubmitPrint{});
  ASSERT_TRUE(ui::invoke(*f.state().content, "orvane.print.submit"));
  f.pump_for(std::chrono::milliseconds(50));
  f.service->release();
  ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
  f.pump_for(std::chrono::milliseconds(50));
  EXPECT_EQ(print_calls(*f.service).size(), 1u);
}

TEST(Submission, WithoutADocumentOrAPrinterNothingIsSentAndBothAreCleared) {
  struct Case {
    std::string name;
    std::optional<std::string> document;
    std::optional<std::string> printer;
  };
  const Case cases[] = {
      {"no printer", "/docs/a.pdf", std::nullopt},
      {"no document", std::nullopt, "Studio_printer"},
      {"neither", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.start_with_snapshot();
    f.state().selected_document = c.document;
    f.state().selected_printer = c.printer;
    f.state().preview = app::PreviewLoading{};
    platform::clear_started_workers();
    const ui::Widget* before = f.content();
    // A missing document or printer clears both, starts no worker, keeps the same view and sets no
    // notice.
    f.send(msg::SubmitPrint{});
    EXPECT_FALSE(f.state().selected_document.has_value());
    EXPECT_FALSE(f.state().selected_printer.has_value());
    EXPECT_TRUE(platform::started_workers().empty());
    EXPECT_EQ(f.content(), before);
    EXPECT_FALSE(f.state().notice.has_value());
  }
}

TEST(Submission, ADocumentWithoutAFileNameIsCalledDocumentInTheNotice) {
  Fixture f;
  f.start_with_snapshot();
  // A path ending in a slash has no file name. The view says "Selected document", but the notice
  // says "Document"; the notice names Studio printer although this test chose none.
  f.pick("/mnt/usb/");
  EXPECT_TRUE(printtest::has_text(f.content(), "Selected document"));
  f.send(msg::SubmitPrint{});
  ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
  EXPECT_EQ(f.state().notice->detail, "Document was sent to Studio printer.");
}

TEST(Submission, SubmittingWhileThePreviewLoadsAbandonsIt) {
  Fixture f;
  f.start_with_snapshot();
  // The preview is held so that generate blocks. After it has been called, submit drops the
  // preview receiver, and the late result must leave the preview unavailable.
  f.preview->hold();
  f.pick("/docs/a.pdf");
  ASSERT_TRUE(f.preview->wait_for_calls(1));
  f.send(msg::SubmitPrint{});
  EXPECT_FALSE(f.state().preview_receiver.has_value());
  f.preview->release();
  ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
  f.pump_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(std::holds_alternative<app::PreviewUnavailable>(f.state().preview));
  EXPECT_EQ(print_calls(*f.service).size(), 1u);
  EXPECT_FALSE(is_print_view(f.content()));
}

// Out of threads, the submission must not vanish: the user learns that the
// document was not sent and is back where printing can start again.
TEST(Submission, AWorkerThatCannotStartSendsNothingAndSaysSo) {
  Fixture f;
  f.start_with_snapshot();
  f.pick("/docs/a.pdf");
  // Spawn failure is on only around this send. The failure shows at once, without pumping: the
  // notice is set and the dashboard is built.
  platform::set_worker_spawn_failure_for_tests(true);
  f.send(msg::SubmitPrint{});
  platform::set_worker_spawn_failure_for_tests(false);
  EXPECT_FALSE(f.state().selected_document.has_value());
  EXPECT_FALSE(f.state().selected_printer.has_value());
  const app::Notice not_sent{"Could not print document",
                             "a.pdf was not sent. Check the printer and try again.", false};
  EXPECT_EQ(f.state().notice, not_sent);
  EXPECT_TRUE(is_dashboard(f.content()));
  EXPECT_TRUE(printtest::has_text(f.content(), not_sent.title));
  EXPECT_TRUE(printtest::has_text(f.content(), not_sent.detail));
  EXPECT_NE(ui::find_control(*f.state().content, "orvane.print"), nullptr)
      << "printing can start again from here";
  f.pump_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(print_calls(*f.service).empty());
}

TEST(Submission, CancelEndsThePrintTaskAndResetsItsOptions) {
  Fixture f;
  f.start_with_snapshot();
  f.preview->hold();
  f.pick("/docs/a.pdf");
  f.state().copies.set(7.0);
  f.state().two_sided.set(true);
  // Cancel resets copies to 1 and two-sided to off, unlike a submit, which keeps them.
  f.send(msg::CancelPrint{});
  EXPECT_FALSE(f.state().selected_document.has_value());
  EXPECT_FALSE(f.state().selected_printer.has_value());
  EXPECT_FALSE(f.state().preview_receiver.has_value());
  EXPECT_TRUE(std::holds_alternative<app::PreviewUnavailable>(f.state().preview));
  EXPECT_EQ(f.state().copies.get(), 1.0);
  EXPECT_FALSE(f.state().two_sided.get());
  EXPECT_TRUE(is_dashboard(f.content()));
  // The preview released after cancel arrives late and must not reopen the print view.
  f.preview->release();
  f.pump_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(is_dashboard(f.content())) << "the late preview does not reopen the view";
  EXPECT_TRUE(print_calls(*f.service).empty());
}

TEST(Submission, ChoosingAPrinterRebuildsTheViewOnlyDuringAPrintTask) {
  Fixture f;
  f.start_with_snapshot();
  f.pick("/docs/a.pdf");
  // During a print task, choosing a printer rebuilds the view with the new current value; after
  // cancel the content stays the same.
  f.send(msg::ChoosePrinter{"office-laser__2"});
  EXPECT_EQ(f.state().selected_printer, "office-laser__2");
  ASSERT_TRUE(is_print_view(f.content()));
  const auto* choice = dynamic_cast<const ui::Dropdown*>(
      ui::find_control(*f.state().content, "orvane.print.printer"));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->current, "office-laser__2");

  f.send(msg::CancelPrint{});
  const ui::Widget* dashboard = f.content();
  f.send(msg::ChoosePrinter{"Studio_printer"});
  EXPECT_EQ(f.content(), dashboard) << "no print view without a document";
}

// True when printing::handle has an overload that accepts this message kind.
template <class Kind>
concept PrintingHandles = requires(app::State& state, Kind& message) {
  printing::handle(state, message);
};

// Printing answers its own kinds and no other; the rest are left to the
// main dispatcher's overloads.
TEST(Submission, OtherMessagesAreLeftToTheMainDispatcher) {
  static_assert(PrintingHandles<msg::PrintDocument> && PrintingHandles<msg::ChoosePrinter> &&
                PrintingHandles<msg::SubmitPrint> && PrintingHandles<msg::CancelPrint> &&
                PrintingHandles<msg::PrinterCapabilitiesRead> &&
                PrintingHandles<msg::ChoosePrintOption>);
  static_assert(!PrintingHandles<msg::OpenPrinter>);
  static_assert(!PrintingHandles<msg::OperationFinished>);
  static_assert(!PrintingHandles<msg::OpenScan>);

  // Through the one dispatcher an OpenPrinter still opens a new view, the
  // printer's controls, and leaves the print options alone.
  Fixture f;
  f.start_with_snapshot();
  const ui::Widget* before = f.content();
  // Sent through the main dispatcher, OpenPrinter changes the view but sets no notice and selects
  // no printer.
  app::dispatch(f.state(), msg::OpenPrinter{"Studio_printer"});
  EXPECT_NE(f.content(), before);
  EXPECT_FALSE(is_print_view(f.content()));
  EXPECT_FALSE(f.state().notice.has_value());
  EXPECT_FALSE(f.state().selected_printer.has_value());
}

// Every setting has several values, so all four printer-specific controls can appear.
devices::PrinterCapabilities office_laser_offers() {
  devices::PrinterCapabilities offered;
  offered.media = {"iso_a4_210x297mm", "na_letter_8.5x11in"};
  offered.media_default = "iso_a4_210x297mm";
  offered.orientations = {devices::Orientation::Portrait, devices::Orientation::Landscape};
  offered.color_modes = {devices::ColorChoice::Monochrome, devices::ColorChoice::Color};
  offered.qualities = {devices::PrintQuality::Draft, devices::PrintQuality::Normal,
                       devices::PrintQuality::High};
  return offered;
}

const ui::Dropdown* dropdown(const ui::Widget* root, std::string_view id) {
  // Returns null for a null root, a missing control, or a control that is not a dropdown.
  return root ? dynamic_cast<const ui::Dropdown*>(ui::find_control(*root, id)) : nullptr;
}

TEST(Submission, ThePrintersOwnOptionsAreReadWhenChosenAndSentWithTheDocument) {
  Fixture f;
  // Capabilities are keyed by queue name and read asynchronously after ChoosePrinter.
  f.service->capabilities["office-laser__2"] = office_laser_offers();
  f.start_with_snapshot();
  f.pick("/home/ana/Report.pdf");
  f.send(msg::ChoosePrinter{"office-laser__2"});
  // The paper control appears only once the answer has been applied by pumping.
  EXPECT_EQ(dropdown(f.content(), "orvane.print.paper"), nullptr) << "not before the answer";
  ASSERT_TRUE(f.pump_until([&] { return f.state().printer_capabilities.has_value(); }));
  EXPECT_EQ(f.state().printer_capabilities, office_laser_offers());
  ASSERT_TRUE(is_print_view(f.content()));
  const auto* paper = dropdown(f.content(), "orvane.print.paper");
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->current, "iso_a4_210x297mm");

  // An answer about another printer, late, changes nothing.
  f.send(msg::PrinterCapabilitiesRead{"Studio_printer", devices::PrinterCapabilities{}});
  EXPECT_EQ(f.state().printer_capabilities, office_laser_offers());

  f.send(msg::ChoosePrintOption{"paper", "na_letter_8.5x11in"});
  f.send(msg::ChoosePrintOption{"orientation", "landscape"});
  f.send(msg::ChoosePrintOption{"color", "monochrome"});
  f.send(msg::ChoosePrintOption{"quality", "high"});
  // "auto" is not among the offered color modes, so color stays monochrome.
  f.send(msg::ChoosePrintOption{"color", "auto"});  // not offered: ignored
  paper = dropdown(f.content(), "orvane.print.paper");
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->current, "na_letter_8.5x11in") << "the view shows the choice";

  f.send(msg::SubmitPrint{});
  ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
  // Chosen options are appended after the sidedness. Afterwards the capabilities and choices are
  // reset.
  EXPECT_EQ(print_calls(*f.service),
            std::vector<std::string>{"print_document office-laser__2 /home/ana/Report.pdf 1 "
                                     "one-sided media=na_letter_8.5x11in orientation=4 "
                                     "monochrome quality=5"});
  EXPECT_FALSE(f.state().printer_capabilities.has_value());
  EXPECT_EQ(f.state().print_choices, devices::PrintOptions{}) << "the next task starts afresh";
}

// A printer whose options cannot be read, or a new printer chosen, leaves
// only the common options, and nothing of an earlier choice is sent.
TEST(Submission, ChoicesGoWithThePrinterTheyWereMadeFor) {
  Fixture f;
  f.service->capabilities["office-laser__2"] = office_laser_offers();
  // A failed read still sets printer_capabilities, so the wait ends, yet no paper control appears
  // and a paper choice is refused.
  f.service->fail("printer_capabilities", "client-error-not-found");
  f.start_with_snapshot();
  f.pick("/home/ana/Report.pdf");
  f.send(msg::ChoosePrinter{"office-laser__2"});
  ASSERT_TRUE(f.pump_until([&] { return f.state().printer_capabilities.has_value(); }));
  EXPECT_EQ(dropdown(f.content(), "orvane.print.paper"), nullptr);
  f.send(msg::ChoosePrintOption{"paper", "na_letter_8.5x11in"});
  EXPECT_FALSE(f.state().print_choices.media.has_value()) << "nothing offered, nothing taken";

  f.service->succeed("printer_capabilities");
  f.service->capabilities.clear();
  // Capabilities are set directly in the state so that a paper choice can be taken.
  f.state().printer_capabilities = office_laser_offers();
  f.send(msg::ChoosePrintOption{"paper", "na_letter_8.5x11in"});
  ASSERT_TRUE(f.state().print_choices.media.has_value());
  // Choosing another printer drops both the earlier choices and the capabilities, so the submit
  // sends no options.
  f.send(msg::ChoosePrinter{"Studio_printer"});
  EXPECT_FALSE(f.state().print_choices.media.has_value());
  EXPECT_FALSE(f.state().printer_capabilities.has_value()) << "until the new printer answers";
  f.send(msg::SubmitPrint{});
  ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
  EXPECT_EQ(print_calls(*f.service),
            std::vector<std::string>{"print_document Studio_printer /home/ana/Report.pdf 1 "
                                     "one-sided"});
}

// A page range is checked against the previewed document: one that would
// be refused keeps the print task as it is and sends nothing; a good one
// goes with the document, merged and in order.
TEST(Submission, APageRangeIsCheckedBeforeAnythingIsSent) {
  Fixture f;
  // The preview reports 4 pages, so the range is checked against that count.
  f.preview->set_page_count(4);
  f.start_with_snapshot();
  f.pick("/home/ana/Report.pdf");
  ASSERT_TRUE(
      f.pump_until([&] { return std::holds_alternative<app::PreviewReady>(f.state().preview); }));
  f.send(msg::ChoosePrinter{"office-laser__2"});
  ASSERT_TRUE(is_print_view(f.content()));

  // Typing that keeps the range good leaves the view alone.
  const ui::Widget* before = f.content();
  // "4" is within the 4 pages, so the view is not rebuilt.
  f.send(msg::EditPageRange{"4"});
  EXPECT_EQ(f.content(), before) << "no rebuild while the range stays good";

  // Each bad range keeps the task and sends nothing; "pages" comes last, leaving the form message
  // on screen.
  for (const std::string bad : {"9", "3-1", "0", "pages"}) {
    SCOPED_TRACE(bad);
    f.send(msg::EditPageRange{bad});
    f.send(msg::SubmitPrint{});
    f.pump_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(print_calls(*f.service).empty());
    EXPECT_EQ(f.state().selected_document, "/home/ana/Report.pdf");
    EXPECT_EQ(f.state().selected_printer, "office-laser__2");
    EXPECT_FALSE(f.state().notice.has_value());
    ASSERT_TRUE(is_print_view(f.content()));
  }
  EXPECT_TRUE(
      printtest::has_text(f.content(), "Type pages as numbers or ranges, for example 1-3, 5."));

  // "4, 2-3" is sorted and merged into 2-4 when sent, and the text is cleared afterwards.
  f.send(msg::EditPageRange{"4, 2-3"});
  EXPECT_FALSE(
      printtest::has_text(f.content(), "Type pages as numbers or ranges, for example 1-3, 5."));
  f.send(msg::SubmitPrint{});
  ASSERT_TRUE(f.pump_until([&] { return f.state().notice.has_value(); }));
  EXPECT_EQ(print_calls(*f.service),
            std::vector<std::string>{
                "print_document office-laser__2 /home/ana/Report.pdf 1 one-sided pages=2-4"});
  EXPECT_TRUE(f.state().page_range_text.empty()) << "the next task starts with every page";
}

TEST(Submission, APageRangeIsForgottenWhenThePrintTaskIsCancelled) {
  Fixture f;
  f.start_with_snapshot();
  f.pick("/home/ana/Report.pdf");
  // Cancel clears the range text, so the next task's field starts empty.
  f.send(msg::EditPageRange{"2"});
  f.send(msg::CancelPrint{});
  EXPECT_TRUE(f.state().page_range_text.empty());
  f.pick("/home/ana/Other.pdf");
  f.send(msg::ChoosePrinter{"office-laser__2"});
  const auto* field =
      dynamic_cast<const ui::TextInput*>(ui::find_control(*f.content(), "orvane.print.pages"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->value, "");
}

}  // namespace
