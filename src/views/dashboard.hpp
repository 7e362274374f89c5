#pragma once
// The home screen: a one-line summary, the document printing now, a card
// per printer, scanning when a scanner is present, and the ways to the
// history and the device checks.

#include <cstddef>
#include <optional>

#include "devices/records.hpp"
#include "state/message.hpp"
#include "state/notice.hpp"
#include "state/snapshot.hpp"
#include "state/state.hpp"
#include "ui/widget.hpp"

namespace views {

// `unsaved_pages`: scanned pages not saved yet; with any, a line tells so
// and leads back to them.
ui::WidgetPtr dashboard_view(const app::Snapshot& snapshot,
                             const std::optional<app::Notice>& notice,
                             const app::MessageSender& sender, std::size_t unsaved_pages = 0);

// One printer's card: status, lowest supply, whether it is preferred, "Open".
ui::WidgetPtr printer_card(const devices::PrinterQueue& printer, const app::MessageSender& sender);

// Replaces the state's view with the dashboard, or with the first-printer
// view while no snapshot has been read yet.
void show_dashboard(app::State& state);

}  // namespace views
