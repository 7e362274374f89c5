#pragma once
// Turns the event notifications of a Get-Notifications response into
// ServiceEvent records.

#include <cups/ipp.h>

#include <vector>

#include "devices/events.hpp"

namespace devices::cups {

// The events a subscription asks for, as IPP keywords.
const std::vector<const char*>& subscribed_event_names();

// The event groups of a Get-Notifications response with a sequence number of
// at least `next_sequence`, in order; `next_sequence` moves past the last one.
// Events of other kinds are skipped but still counted.
std::vector<ServiceEvent> read_events(ipp_t* response, int& next_sequence);

}  // namespace devices::cups
