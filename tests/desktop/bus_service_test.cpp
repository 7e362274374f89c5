// The session bus object without a bus: what its methods do to the window.

#include "desktop/bus_service.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/orvane.hpp"
#include "platform/launch.hpp"
#include "ui/tree_json.hpp"

namespace {

using nlohmann::json;

// Both sides are parsed before comparing, so only the JSON content counts, not spacing or key
// order. With no window, Tree() returns the literal "null".
TEST(BusService, TreeIsTheCurrentViewAsADumpWritesIt) {
  for (const auto& scenario : platform::kScenarios) {
    SCOPED_TRACE(std::string(scenario.name));
    auto root = app::Orvane::for_scenario(scenario.number, {});
    // Only the window getter matters here; the two empty callbacks are never checked.
    desktop::BusService bus([&]() -> ui::Widget* { return root.get(); }, [] {}, [] {});
    EXPECT_EQ(json::parse(bus.Tree().toStdString()),
              json::parse(ui::tree_to_json(root->content())));
  }
  desktop::BusService without_window([]() -> ui::Widget* { return nullptr; }, [] {}, [] {});
  EXPECT_EQ(without_window.Tree(), QStringLiteral("null"));
}

// A known action must call each callback once and return true. Unknown or empty names must return
// false and call neither, so raised stays at 2.
TEST(BusService, ADesktopActionIsPerformedAndRaisesTheWindow) {
  auto root = app::Orvane::for_scenario(1, {});
  int changed = 0;
  int raised = 0;
  desktop::BusService bus([&]() -> ui::Widget* { return root.get(); }, [&] { ++changed; },
                          [&] { ++raised; });
  EXPECT_TRUE(bus.ActivateAction(QStringLiteral("scan-document")));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(bus.ActivateAction(QStringLiteral("print-document")));
  EXPECT_EQ(raised, 2);
  EXPECT_FALSE(bus.ActivateAction(QStringLiteral("shutdown")));
  EXPECT_FALSE(bus.ActivateAction(QString()));
  EXPECT_EQ(raised, 2) << "nothing is raised for an action that was not performed";
}

}  // namespace
