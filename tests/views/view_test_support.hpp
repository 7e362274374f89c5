#pragma once
// Small builders of snapshots and readers of view trees, shared by the view
// tests, on top of the record builders and tree queries of tests/support.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/records.hpp"
#include "state/message.hpp"
#include "state/snapshot.hpp"
#include "support/records.hpp"
#include "support/tree_queries.hpp"
#include "ui/controls.hpp"
#include "ui/widgets.hpp"
#include "views/dashboard_card.hpp"

namespace views_test {

struct Inbox {
  app::MessageSender sender;
  app::MessageReceiver receiver;

  Inbox() {
    auto [tx, rx] = platform::channel<app::Message>();
    sender = std::move(tx);
    receiver = std::move(rx);
  }

  // Everything sent so far, in order.
  std::vector<app::Message> drain() {
    std::vector<app::Message> out;
    while (auto message = receiver.try_take()) out.push_back(std::move(*message));
    return out;
  }
};

using support::button;
using support::buttons_with_id;
using support::card_titled;
using support::count_text;
using support::has_text;
using support::marker;
using support::printer;
using support::text_position;

// A job as the history and queue show it: with an owner and a time.
inline devices::PrintJob job(std::string id, std::optional<devices::JobState> state,
                             std::string printer_name = "Studio_printer") {
  auto out = support::job(std::move(id), state);
  out.owner = "demo";
  out.time_label = "today";
  out.printer = std::move(printer_name);
  return out;
}

inline app::Snapshot snapshot(devices::ListResult<devices::PrinterQueue> printers,
                              devices::ListResult<devices::PrintJob> jobs,
                              devices::ListResult<devices::Scanner> scanners) {
  return app::Snapshot{std::move(printers), std::move(jobs), std::move(scanners)};
}

inline app::Snapshot empty_snapshot() {
  return snapshot(std::vector<devices::PrinterQueue>{}, std::vector<devices::PrintJob>{},
                  std::vector<devices::Scanner>{});
}

inline app::Snapshot jobs_snapshot(std::vector<devices::PrintJob> jobs) {
  return snapshot(std::vector<devices::PrinterQueue>{}, std::move(jobs),
                  std::vector<devices::Scanner>{});
}

inline std::vector<const ui::Card*> titled_cards(const ui::Widget& root) {
  std::vector<const ui::Card*> out;
  for (const auto* card : ui::find_all<ui::Card>(root)) {
    if (card->title) out.push_back(card);
  }
  return out;
}

// The title of a dashboard card: its first text.
inline std::string dashboard_card_title(const views::DashboardCard& card) {
  const auto all = ui::texts(card);
  return all.empty() ? std::string() : all.front();
}

inline const views::DashboardCard* dashboard_card_titled(const ui::Widget& root,
                                                         const std::string& title) {
  for (const auto* card : ui::find_all<views::DashboardCard>(root)) {
    if (dashboard_card_title(*card) == title) return card;
  }
  return nullptr;
}

// The page column inside a page frame (row: spacer, box, spacer).
inline const ui::Column& framed_page(const ui::Widget& view) {
  const auto& row = dynamic_cast<const ui::Row&>(view);
  const auto& box = dynamic_cast<const ui::Container&>(*row.items.at(1));
  const auto& scroll = dynamic_cast<const ui::Scrollable&>(*box.child());
  return dynamic_cast<const ui::Column&>(*scroll.child());
}

inline int frame_width(const ui::Widget& view) {
  const auto& row = dynamic_cast<const ui::Row&>(view);
  return dynamic_cast<const ui::Container&>(*row.items.at(1)).max_width.value_or(-1);
}

// One line per direct child of a column: "gap N", "card T", "banner T",
// "dashboard card T", "header", "box(...)", or the kind name.
inline std::string describe(const ui::Widget& widget) {
  if (auto* box = dynamic_cast<const ui::Container*>(&widget)) {
    if (!box->child() && box->height) return "gap " + std::to_string(*box->height);
    if (box->child()) return "box(" + describe(*box->child()) + ")";
  }
  if (auto* card = dynamic_cast<const ui::Card*>(&widget)) {
    return card->title ? "card " + *card->title : "plain card";
  }
  if (auto* banner = dynamic_cast<const ui::Banner*>(&widget)) return "banner " + banner->title;
  if (auto* dash = dynamic_cast<const views::DashboardCard*>(&widget)) {
    return "dashboard card " + dashboard_card_title(*dash);
  }
  if (auto* column = dynamic_cast<const ui::Column*>(&widget)) {
    if (!column->items.empty() && ui::control_id(*column->items.front()) == "orvane.back") {
      return "header";
    }
  }
  return std::string(ui::kind_name(widget.kind()));
}

inline std::vector<std::string> outline(const ui::Column& column) {
  std::vector<std::string> out;
  for (const auto& child : column.items) out.push_back(describe(*child));
  return out;
}

}  // namespace views_test
