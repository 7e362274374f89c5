#pragma once
// One printer in detail: its status, every supply, and pause or resume,
// make preferred, the queue and the device checks.

#include "devices/records.hpp"
#include "state/message.hpp"
#include "ui/widget.hpp"

namespace views {

// Whether the one toggle offered for the printer is "Resume printer": a
// paused queue still accepts documents, so accepting alone does not tell.
bool treated_as_paused(const devices::PrinterQueue& printer);

ui::WidgetPtr printer_controls_view(const devices::PrinterQueue& printer,
                                    const app::MessageSender& sender);

}  // namespace views
