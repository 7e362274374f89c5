/*
 * Converts the event groups of a Get-Notifications response into ServiceEvent records. One keyword
 * table drives both sides: subscribed_event_names lists its keywords for the subscription request,
 * and kind_of maps a received keyword back to its kind. read_events advances the caller's
 * next_sequence as it goes, so repeated reads skip what was already seen.
 */
#include "devices/cups/event_reader.hpp"

#include <limits>

#include "devices/cups/ipp_message.hpp"
#include "devices/cups/job_reader.hpp"
#include "devices/cups/printer_reader.hpp"
#include "devices/cups/queue_name.hpp"

namespace devices::cups {
namespace {

struct EventName {
  const char* keyword;
  ServiceEventKind kind;
};

constexpr EventName kEvents[] = {
    {"printer-state-changed", ServiceEventKind::PrinterStateChanged},
    {"printer-config-changed", ServiceEventKind::PrinterConfigChanged},
    {"printer-added", ServiceEventKind::PrinterAdded},
    {"printer-deleted", ServiceEventKind::PrinterDeleted},
    {"job-created", ServiceEventKind::JobCreated},
    {"job-progress", ServiceEventKind::JobProgress},
    {"job-state-changed", ServiceEventKind::JobStateChanged},
    {"job-completed", ServiceEventKind::JobCompleted},
};

// Linear search over the eight-entry table; an unknown or empty keyword gives nullopt.
std::optional<ServiceEventKind> kind_of(const std::string& keyword) {
  for (const EventName& event : kEvents) {
    if (keyword == event.keyword) return event.kind;
  }
  return std::nullopt;
}

}  // namespace

const std::vector<const char*>& subscribed_event_names() {
  // Built once from kEvents, in table order; the pointers stay valid because they point to string
  // literals.
  static const std::vector<const char*> kNames = [] {
    std::vector<const char*> names;
    for (const EventName& event : kEvents) names.push_back(event.keyword);
    return names;
  }();
  return kNames;
}

std::vector<ServiceEvent> read_events(ipp_t* response, int& next_sequence) {
  std::vector<ServiceEvent> events;
  for (const AttributeGroup& group : groups_of(response, IPP_TAG_EVENT_NOTIFICATION)) {
    const auto sequence = integer_of(group.find("notify-sequence-number"));
    // Groups without a sequence number, or below next_sequence (already read), are skipped without
    // moving it.
    if (!sequence || *sequence < next_sequence) continue;
    // The sequence advances before the kind check, so unknown kinds still count: reading 7 with
    // next_sequence 5 leaves 8. At the largest int it stays put instead of overflowing.
    next_sequence = *sequence == std::numeric_limits<int>::max() ? *sequence : *sequence + 1;
    const auto kind = kind_of(text_of(group.find("notify-subscribed-event")).value_or(""));
    if (!kind) continue;
    ServiceEvent event;
    event.kind = *kind;
    event.queue =
        text_of(group.find("printer-name"))
            .value_or(queue_of_printer_uri(text_of(group.find("notify-printer-uri")).value_or("")));
    event.printer_state_reasons = reason_keywords(texts_of(group.find("printer-state-reasons")));
    if (const auto state = integer_of(group.find("printer-state"))) {
      event.printer_state = printer_state_of(*state, event.printer_state_reasons, "");
    }
    const auto job = integer_of(group.find("notify-job-id"));
    // Job fields are filled only for a positive job id, and that id is combined with the queue.
    if (job && *job > 0) {
      event.job_id = job_id(event.queue, *job);
      event.job_title = text_of(group.find("job-name"));
      if (const auto state = integer_of(group.find("job-state"))) {
        event.job_state = job_state_of(*state);
      }
      event.job_state_reasons = reason_keywords(texts_of(group.find("job-state-reasons")));
    }
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace devices::cups
