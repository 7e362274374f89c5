#pragma once
// Drives a root widget the way the host does: update calls until something
// is seen, with a bound so a missing result fails instead of hanging.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "ui/controls.hpp"

#include "app/orvane.hpp"
#include "support/in_memory_service.hpp"
#include "support/pump.hpp"
#include "support/records.hpp"
#include "support/tree_queries.hpp"

namespace apptest {

using support::has_text;
using support::printer;

// A job of the studio printer.
inline devices::PrintJob job(std::string id, devices::JobState state) {
  auto j = support::job(std::move(id), state);
  j.printer = "Studio_printer";
  j.title = "Report.pdf";
  return j;
}

struct Fixture {
  std::shared_ptr<support::InMemoryService> service = std::make_shared<support::InMemoryService>();
  std::unique_ptr<app::Orvane> root;
  ui::Context context;

  Fixture() {
    service->printers = {printer("Studio_printer", true), printer("office-laser__2")};
    service->jobs_list = {job("Studio_printer-42", devices::JobState::Processing)};
    service->scanner_list = {{"scanner0", "Studio scanner"}};
  }

  app::Services services() { return app::Services{service, nullptr, {}}; }

  void start() { root = app::Orvane::create(services()); }

  bool update() { return root->update(context); }

  // Updates until `done` holds or two seconds pass.
  bool pump_until(const std::function<bool()>& done) {
    return support::pump_until(*root, context, done);
  }

  // Starts live and waits for the first snapshot.
  void start_with_snapshot() {
    start();
    ASSERT_TRUE(pump_until([&] { return root->state().snapshot.has_value(); }));
  }

  app::State& state() { return root->state_for_tests(); }
  const ui::Widget* content() { return root->state().content.get(); }
};

}  // namespace apptest

namespace apptest {

// The view on screen, told apart by its first large heading (the page
// header's title) and, for the start screens, by their subtitle.
inline std::string view_name(const ui::Widget* view) {
  if (!view) return "none";
  std::string title;
  ui::visit(*view, [&](const ui::Widget& w) {
    auto* text = dynamic_cast<const ui::Text*>(&w);
    if (title.empty() && text && text->size == 28) title = text->text;
  });
  if (title == "Orvane") {
    if (has_text(view, "Checking printers and documents")) return "loading";
    if (has_text(view, "Print and scan without digging through settings")) return "first-printer";
    return "dashboard";
  }
  if (title == "Print queue") return "queue";
  if (title == "Print history") return "history";
  if (title == "Device help") return "diagnostics";
  if (title == "Add a printer") return "add-printer";
  if (title == "Print a document") return "print";
  if (title == "Scan a document" || title == "Scanned document") return "scan";
  if (has_text(view, "Status, supplies, and controls")) return "printer";
  return "unknown: " + title;
}

}  // namespace apptest
