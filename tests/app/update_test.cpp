/*
 * Drives the application through update(), which applies one waiting event per call and returns
 * whether it found one. The tests fix the order of events: messages leave the channel in the order
 * they were sent, a picker outcome is taken before a pending refresh result, and a vanished or
 * failed picker becomes a notice. They also pin down how resource and launch operations are
 * checked at once by execution kind and operation name, and how a launch waits for the first
 * snapshot.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/dispatch.hpp"
#include "app_fixture.hpp"

namespace {

using apptest::Fixture;
using apptest::view_name;
namespace msg = app::msg;

// Payloads are JSON strings, as the published actions carry them.
std::string payload(std::string text) { return nlohmann::json(text).dump(); }

TEST(Update, OneEventPerCallInChannelOrder) {
  Fixture f;
  f.start_with_snapshot();
  f.state().message_sender.send(msg::OpenQueue{});
  f.state().message_sender.send(msg::OpenHistory{});
  f.state().message_sender.send(msg::OpenDiagnostics{});
  ASSERT_TRUE(f.update());
  EXPECT_EQ(view_name(f.content()), "queue");
  ASSERT_TRUE(f.update());
  EXPECT_EQ(view_name(f.content()), "history");
  ASSERT_TRUE(f.update());
  EXPECT_EQ(view_name(f.content()), "diagnostics");
  // With the channel empty, update reports that nothing happened.
  EXPECT_FALSE(f.update());
  // Reading the structure flag clears it, so a second read is false.
  EXPECT_TRUE(f.root->take_structure_dirty());
  EXPECT_FALSE(f.root->take_structure_dirty());
}

TEST(Update, APickerOutcomeComesBeforeTheRefreshResult) {
  Fixture f;
  f.start_with_snapshot();
  auto [picker_sender, picker_receiver] = platform::oneshot<platform::PickOutcome>();
  f.state().document_picker = std::move(picker_receiver);
  app::start_refresh(f.state());
  // Six calls: three list calls from the start-up snapshot and three from this refresh.
  ASSERT_TRUE(f.service->wait_for_calls(6));
  picker_sender.send(platform::PickCancelled{});
  // Let the refresh deliver, so both are waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(f.root->needs_idle_sync());
  ASSERT_TRUE(f.update());
  EXPECT_FALSE(f.state().document_picker.has_value());
  EXPECT_TRUE(f.state().refresh_receiver.has_value()) << "the refresh waits for the next update";
  ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
}

TEST(Update, AVanishedPickerIsReportedAsAPickerFailure) {
  Fixture f;
  f.start_with_snapshot();
  {
    // The sender is destroyed at the end of this block, so the receiver finds the channel closed
    // with nothing sent.
    auto [gone, receiver] = platform::oneshot<platform::PickOutcome>();
    f.state().document_picker = std::move(receiver);
  }
  ASSERT_TRUE(f.update());
  EXPECT_EQ(f.state().notice, (app::Notice{"Could not open the file picker",
                                           "Try again, or print from the document's app.", false}));
  EXPECT_EQ(view_name(f.content()), "dashboard");
}

TEST(Update, ASavePickerFailureTellsTheUserInTheScanView) {
  Fixture f;
  f.start_with_snapshot();
  f.state().save_kind = app::SaveKind::Document;
  auto [sender, receiver] = platform::oneshot<platform::PickOutcome>();
  f.state().save_picker = std::move(receiver);
  sender.send(platform::PickFailed{"portal crashed"});
  ASSERT_TRUE(f.update());
  // A failed save picker resets save_kind to Page and shows the scan view, where the notice
  // suggests saving the page again.
  EXPECT_EQ(f.state().save_kind, app::SaveKind::Page);
  EXPECT_EQ(f.state().notice, (app::Notice{"Could not open the file picker",
                                           "Try saving the scanned page again.", false}));
  EXPECT_EQ(view_name(f.content()), "scan");
}

TEST(Update, AnotherViewIsReplacedByTheDashboardWhenTheSnapshotArrives) {
  Fixture f;
  f.start_with_snapshot();
  app::dispatch(f.state(), msg::OpenQueue{});
  // Unlike the quiet refresh, a full refresh result replaces an open view with the dashboard.
  app::start_refresh(f.state());
  ASSERT_TRUE(f.pump_until([&] { return !f.state().refresh_receiver.has_value(); }));
  EXPECT_EQ(view_name(f.content()), "dashboard");
}

TEST(Update, ResourceOperationsDispatchAtOnceOrReportWhyNot) {
  Fixture f;
  f.start_with_snapshot();
  EXPECT_EQ(f.root->resource_operation_handlers(), std::set<std::string>{"orvane.operation"});

  auto outcome = f.root->resource_operation(2, "orvane.operation", payload("queue"));
  EXPECT_EQ(outcome, ui::OperationOutcome::handled());
  EXPECT_EQ(view_name(f.content()), "queue");

  const ui::Widget* before = f.content();
  // Kind 1 does not match the queue payload, so the operation fails and the content stays the same
  // object as before.
  outcome = f.root->resource_operation(1, "orvane.operation", payload("queue"));
  EXPECT_EQ(outcome, ui::OperationOutcome::failed("Orvane operation has the wrong execution kind"));
  EXPECT_EQ(f.content(), before);

  // A different operation name is left unhandled rather than failed.
  outcome = f.root->resource_operation(1, "orvane.operations", payload("refresh"));
  EXPECT_EQ(outcome, ui::OperationOutcome::not_handled());

  // 6 letters, the NUL and 'x' make 8; cancelling runs at kind 1 and goes straight to the service.
  outcome = f.root->resource_operation(1, "orvane.operation", payload(std::string("cancel\0x", 8)));
  EXPECT_EQ(outcome, ui::OperationOutcome::handled());
  // The three start-up list calls come first, so the cancel is the fourth call, index 3.
  ASSERT_TRUE(f.service->wait_for_calls(4));
  EXPECT_EQ(f.service->calls()[3], "cancel_job x") << "no confirmation step";
}

TEST(Update, PublishedResourcesFollowTheSnapshot) {
  Fixture f;
  f.service->hold();
  f.start();
  EXPECT_TRUE(f.root->resources().front().children.empty());
  f.service->release();
  ASSERT_TRUE(f.pump_until([&] { return f.root->state().snapshot.has_value(); }));
  // While the service is held there are no children; once the snapshot arrives its printers,
  // documents and scanners give four.
  EXPECT_EQ(f.root->resources().front().children.size(), 4u);
}

// A desktop action that started the application: on a cold start the first
// snapshot would replace its view with the dashboard, so it waits for it.
TEST(Update, ALaunchOperationWaitsForTheFirstSnapshot) {
  Fixture f;
  f.service->hold();
  f.start();
  EXPECT_EQ(f.root->launch_operation(2, "orvane.operation", payload("scan")),
            ui::OperationOutcome::handled());
  EXPECT_EQ(view_name(f.content()), "loading");
  f.service->release();
  ASSERT_TRUE(f.pump_until([&] { return f.state().snapshot.has_value(); }));
  EXPECT_EQ(view_name(f.content()), "scan");
  EXPECT_FALSE(f.update()) << "the action is applied once";
  EXPECT_EQ(view_name(f.content()), "scan");

  // Checked at once like any operation; nothing waits after a failure.
  Fixture g;
  g.service->hold();
  g.start();
  // A mismatched kind fails and an unknown operation name is not handled; neither is kept, so the
  // first snapshot shows the dashboard.
  EXPECT_EQ(g.root->launch_operation(1, "orvane.operation", payload("scan")),
            ui::OperationOutcome::failed("Orvane operation has the wrong execution kind"));
  EXPECT_EQ(g.root->launch_operation(2, "orvane.other", payload("scan")),
            ui::OperationOutcome::not_handled());
  g.service->release();
  ASSERT_TRUE(g.pump_until([&] { return g.state().snapshot.has_value(); }));
  EXPECT_EQ(view_name(g.content()), "dashboard");

  // With a snapshot it is an ordinary operation.
  EXPECT_EQ(g.root->launch_operation(2, "orvane.operation", payload("history")),
            ui::OperationOutcome::handled());
  EXPECT_EQ(view_name(g.content()), "history");
}

}  // namespace
