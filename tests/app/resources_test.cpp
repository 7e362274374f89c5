/*
 * Checks how build_resources turns an optional snapshot into the resource tree published to the
 * desktop: one application root, then one child per printer, document and scanner, in that order.
 * Each action carries an id, a label, an execution kind, the operation name and a payload that is
 * a JSON-encoded string, often a verb and a name joined by a NUL byte. The helpers flatten actions
 * to "id:label" strings and decode payloads. The last tests check that each published action
 * parses back through parse_operation into a message, and how hex_id spells ids.
 */
#include "app/resources.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/operation.hpp"
#include "support/records.hpp"

namespace {

using devices::JobState;

// Joins id and label so a single comparison checks both, and their order.
std::vector<std::string> action_ids(const ui::Resource& r) {
  std::vector<std::string> ids;
  for (const auto& a : r.actions) ids.push_back(a.id + ":" + a.label);
  return ids;
}

// The payload must be a JSON string; nlohmann throws if it holds any other JSON type.
std::string decoded(const ui::ActionSpec& action) {
  return nlohmann::json::parse(action.payload_json).get<std::string>();
}

using support::job;
using support::printer;

TEST(Resources, WithoutSnapshotOnlyTheApplicationWithItsEightActions) {
  auto tree = app::build_resources(std::nullopt);
  ASSERT_EQ(tree.size(), 1u);
  const auto& root = tree.front();
  EXPECT_EQ(root.id, "orvane");
  EXPECT_EQ(root.kind, "orvane.dashboard");
  EXPECT_EQ(root.title, "Orvane");
  EXPECT_TRUE(root.children.empty());
  const std::vector<std::string> expected{"refresh:Refresh printers and documents",
                                          "open-dashboard:Open dashboard",
                                          "open-queue:Open print queue",
                                          "open-history:Open print history",
                                          "run-diagnostics:Run printer diagnostics",
                                          "find-printers:Find network printers",
                                          "print-document:Print a document",
                                          "scan-document:Scan a document"};
  EXPECT_EQ(action_ids(root), expected);
  // Paired by position with the actions above: kind 1 for refresh and discover, kind 2 for the
  // rest, each with the payload it must carry.
  const std::vector<std::pair<std::uint8_t, std::string>> kinds_and_payloads{
      {1, "refresh"},     {2, "dashboard"}, {2, "queue"}, {2, "history"},
      {2, "diagnostics"}, {1, "discover"},  {2, "print"}, {2, "scan"}};
  for (std::size_t i = 0; i < root.actions.size(); ++i) {
    EXPECT_EQ(root.actions[i].execution_kind, kinds_and_payloads[i].first);
    EXPECT_EQ(decoded(root.actions[i]), kinds_and_payloads[i].second);
    EXPECT_EQ(root.actions[i].operation, "orvane.operation");
  }
}

TEST(Resources, PrinterDocumentAndScannerChildren) {
  app::Snapshot snapshot{std::vector<devices::PrinterQueue>{printer("Studio_printer", true, true),
                                                            printer("Office", false, false)},
                         std::vector<devices::PrintJob>{job("Office-1", JobState::Completed),
                                                        job("Office-2", JobState::Canceled),
                                                        job("Office-3", JobState::Stopped),
                                                        job("Office-4", std::nullopt)},
                         std::vector<devices::Scanner>{{"test:0", "Test scanner"}}};
  auto root = app::build_resources(snapshot).front();
  // Two printers, four documents and one scanner give seven children in that order, so indexes 2
  // to 5 are the documents.
  ASSERT_EQ(root.children.size(), 7u);

  const auto& studio = root.children[0];
  EXPECT_EQ(studio.id, "orvane.printer.53747564696f5f7072696e746572");
  EXPECT_EQ(studio.kind, "orvane.printer");
  EXPECT_EQ(studio.title, "Studio printer");
  // The first printer gets no set-default action while the second does, and the second, built not
  // accepting, is offered a resume instead of a pause.
  EXPECT_EQ(action_ids(studio),
            (std::vector<std::string>{"open:Open printer", "toggle-enabled:Pause printer"}));

  const auto& office = root.children[1];
  EXPECT_EQ(action_ids(office),
            (std::vector<std::string>{"open:Open printer", "set-default:Set as default printer",
                                      "toggle-enabled:Resume printer"}));
  // Built with an explicit length because the literal holds a NUL: 6 letters of verb, the NUL and
  // 6 of name make 13.
  EXPECT_EQ(decoded(office.actions[2]), std::string("resume\0Office", 13));
  EXPECT_EQ(office.actions[2].execution_kind, 1);

  EXPECT_EQ(action_ids(root.children[2]), (std::vector<std::string>{"open-queue:Open queue"}));
  // Actions follow the document's state: completed offers only opening the queue, canceled adds
  // printing again, stopped adds cancelling before printing again, and no state offers only
  // opening.
  EXPECT_EQ(action_ids(root.children[3]),
            (std::vector<std::string>{"open-queue:Open queue", "retry:Print again"}));
  EXPECT_EQ(action_ids(root.children[4]),
            (std::vector<std::string>{"open-queue:Open queue", "cancel:Cancel document",
                                      "retry:Print again"}));
  EXPECT_EQ(action_ids(root.children[5]), (std::vector<std::string>{"open-queue:Open queue"}));
  EXPECT_EQ(root.children[5].title, "Document 4");

  const auto& scanner = root.children[6];
  EXPECT_EQ(scanner.id, "orvane.scanner." + app::hex_id("test:0"));
  EXPECT_EQ(scanner.title, "Test scanner");
  // Same verb, NUL, id layout: 11 + 1 + 6 = 18 characters.
  EXPECT_EQ(decoded(scanner.actions.at(0)), std::string("scan-device\0test:0", 18));
}

// Pausing keeps a queue accepting documents, so the resource must look at
// the printer's state as well, as the printer controls view does.
TEST(Resources, ThePrinterToggleOffersWhatWouldChangeSomething) {
  struct Case {
    bool accepting;
    devices::PrinterState state;
    std::string label;
    std::string payload;
  };
  using devices::PrinterState;
  // Resume is offered when the queue is not accepting or the printer is stopped; every other row
  // here, unreachable included, offers pause.
  const Case cases[] = {
      {true, PrinterState::Idle, "Pause printer", "pause"},
      {true, PrinterState::Processing, "Pause printer", "pause"},
      {true, PrinterState::Stopped, "Resume printer", "resume"},
      {false, PrinterState::Stopped, "Resume printer", "resume"},
      {false, PrinterState::Idle, "Resume printer", "resume"},
      {true, PrinterState::Unreachable, "Pause printer", "pause"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + " " + std::to_string(static_cast<int>(c.state)));
    auto p = printer("Office", true, c.accepting);
    p.state = c.state;
    app::Snapshot snapshot{std::vector<devices::PrinterQueue>{p}, std::vector<devices::PrintJob>{},
                           std::vector<devices::Scanner>{}};
    const auto resource = app::build_resources(snapshot).front().children.at(0);
    EXPECT_EQ(action_ids(resource),
              (std::vector<std::string>{"open:Open printer", "toggle-enabled:" + c.label}));
    // The one-character string supplies the NUL separator, which a plain string literal would end
    // at.
    EXPECT_EQ(decoded(resource.actions.at(1)), c.payload + std::string(1, '\0') + "Office");
  }
}

TEST(Resources, AFailedListContributesNoChildren) {
  // The document and scanner lists failed, so the one printer is the only child, and the root is
  // still built.
  app::Snapshot snapshot{std::vector<devices::PrinterQueue>{printer("Office", true, true)},
                         platform::err("jobs down"), platform::err("scanners down")};
  auto root = app::build_resources(snapshot).front();
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].kind, "orvane.printer");
}

TEST(Resources, EveryPublishedActionParsesBackToItsMessage) {
  app::Snapshot snapshot{std::vector<devices::PrinterQueue>{printer("Office", false, true)},
                         std::vector<devices::PrintJob>{job("Office-2", JobState::Stopped)},
                         std::vector<devices::Scanner>{{"s", "S"}}};
  auto root = app::build_resources(snapshot).front();
  std::vector<ui::ActionSpec> all = root.actions;
  for (const auto& child : root.children)
    all.insert(all.end(), child.actions.begin(), child.actions.end());
  // Root and child actions alike must parse into a Message rather than the other alternative the
  // result can hold.
  for (const auto& action : all) {
    SCOPED_TRACE(action.id);
    auto parsed =
        app::parse_operation(action.execution_kind, action.operation, action.payload_json);
    EXPECT_TRUE(std::holds_alternative<app::Message>(parsed));
  }
}

TEST(Resources, HexIdsUseTwoLowercaseDigitsPerByte) {
  // 'a' is byte 0x61 and 'b' is 0x62; the byte 0x01 keeps its leading zero, and an empty input
  // gives an empty id.
  EXPECT_EQ(app::hex_id("ab"), "6162");
  EXPECT_EQ(app::hex_id(""), "");
  EXPECT_EQ(app::hex_id("\xff\x01"), "ff01");
}

}  // namespace
