// Reading the scheduler's event notifications, from responses built here the
// way cupsd builds them, and pacing the scanner re-listing.

#include <gtest/gtest.h>

#include "devices/cups/event_reader.hpp"
#include "devices/cups/ipp_message.hpp"
#include "devices/events.hpp"

namespace devices::cups {
namespace {

// One event-notification group for the helper to write. The fields after printer_reasons have
// defaults, so a printer-only event needs just five initializers. A job above 0 also writes the
// job attributes.
struct Notification {
  int sequence;
  const char* event;
  const char* printer;
  int printer_state;
  std::vector<const char*> printer_reasons;
  int job = 0;  // 0: not a job event
  const char* job_name = nullptr;
  int job_state = 0;
  std::vector<const char*> job_reasons = {};
};

IppPtr notifications(const std::vector<Notification>& list) {
  IppPtr response(ippNew());
  ippSetStatusCode(response.get(), IPP_STATUS_OK);
  ippAddString(response.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr,
               "utf-8");
  ippAddInteger(response.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-get-interval", 60);
  bool first = true;
  for (const Notification& n : list) {
    // The separator goes between entries, not before the first one. Without it, the attributes of
    // consecutive events would run together in one group.
    if (!first) ippAddSeparator(response.get());
    first = false;
    ipp_t* r = response.get();
    constexpr ipp_tag_t kGroup = IPP_TAG_EVENT_NOTIFICATION;
    ippAddInteger(r, kGroup, IPP_TAG_INTEGER, "notify-subscription-id", 7);
    ippAddInteger(r, kGroup, IPP_TAG_INTEGER, "notify-sequence-number", n.sequence);
    ippAddString(r, kGroup, IPP_TAG_KEYWORD, "notify-subscribed-event", nullptr, n.event);
    ippAddString(r, kGroup, IPP_TAG_TEXT, "notify-text", nullptr, "Something happened.");
    const std::string uri = std::string("ipp://vm/printers/") + n.printer;
    ippAddString(r, kGroup, IPP_TAG_URI, "notify-printer-uri", nullptr, uri.c_str());
    ippAddString(r, kGroup, IPP_TAG_NAME, "printer-name", nullptr, n.printer);
    ippAddInteger(r, kGroup, IPP_TAG_ENUM, "printer-state", n.printer_state);
    ippAddStrings(r, kGroup, IPP_TAG_KEYWORD, "printer-state-reasons",
                  static_cast<int>(n.printer_reasons.size()), nullptr, n.printer_reasons.data());
    // Job attributes are written only for a positive job number, which matches the default of 0
    // meaning "not a job event".
    if (n.job > 0) {
      ippAddInteger(r, kGroup, IPP_TAG_INTEGER, "notify-job-id", n.job);
      ippAddInteger(r, kGroup, IPP_TAG_ENUM, "job-state", n.job_state);
      ippAddString(r, kGroup, IPP_TAG_NAME, "job-name", nullptr, n.job_name);
      ippAddStrings(r, kGroup, IPP_TAG_KEYWORD, "job-state-reasons",
                    static_cast<int>(n.job_reasons.size()), nullptr, n.job_reasons.data());
    }
  }
  return response;
}

TEST(EventReader, ReadsPrinterAndJobEventsInOrder) {
  auto response = notifications({
      {1,
       "job-created",
       "Office_laser",
       IPP_PSTATE_IDLE,
       {"none"},
       2,
       "Report",
       IPP_JSTATE_HELD,
       {"job-hold-until-specified"}},
      {2,
       "printer-state-changed",
       "Studio_printer",
       IPP_PSTATE_STOPPED,
       {"media-empty-warning", "paused"}},
      {3,
       "job-completed",
       "Office_laser",
       IPP_PSTATE_IDLE,
       {"none"},
       2,
       "Report",
       IPP_JSTATE_CANCELED,
       {"job-canceled-by-user"}},
  });
  // next holds the sequence number expected next. read_events takes it by reference and moves it
  // past the last sequence it read, so reading 1, 2 and 3 leaves 4.
  int next = 1;
  const auto events = read_events(response.get(), next);
  EXPECT_EQ(next, 4);
  ASSERT_EQ(events.size(), 3U);

  EXPECT_EQ(events[0].kind, ServiceEventKind::JobCreated);
  EXPECT_EQ(events[0].queue, "Office_laser");
  // The job id joins queue and job number: "Office_laser" and job 2 give "Office_laser-2".
  EXPECT_EQ(events[0].job_id, "Office_laser-2");
  EXPECT_EQ(events[0].job_title, "Report");
  EXPECT_EQ(events[0].job_state, JobState::Held);
  EXPECT_EQ(events[0].job_state_reasons, std::vector<std::string>{"job-hold-until-specified"});
  EXPECT_TRUE(events[0].printer_state_reasons.empty());  // "none" is no reason

  EXPECT_EQ(events[1].kind, ServiceEventKind::PrinterStateChanged);
  EXPECT_EQ(events[1].printer_state, PrinterState::Stopped);
  EXPECT_EQ(events[1].printer_state_reasons,
            (std::vector<std::string>{"media-empty-warning", "paused"}));
  // A printer event carries no job id.
  EXPECT_FALSE(events[1].job_id);

  EXPECT_EQ(events[2].kind, ServiceEventKind::JobCompleted);
  // job-completed reports the job's final state, here canceled by the user.
  EXPECT_EQ(events[2].job_state, JobState::Canceled);
}

TEST(EventReader, SkipsWhatWasReadAndKindsNotAskedFor) {
  auto response = notifications({
      {4,
       "job-progress",
       "Office_laser",
       IPP_PSTATE_PROCESSING,
       {"none"},
       3,
       "Old",
       IPP_JSTATE_PROCESSING},
      {5, "server-restarted", "Office_laser", IPP_PSTATE_IDLE, {"none"}},
      {6, "printer-added", "New_queue", IPP_PSTATE_IDLE, {"none"}},
  });
  // Starting at 5 treats sequence 4 as already read, so it is skipped. Sequence 5,
  // server-restarted, is not a kind that is read, and 6, printer-added, is kept.
  int next = 5;
  const auto events = read_events(response.get(), next);
  EXPECT_EQ(next, 7);  // the unknown kind still moves the sequence on
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].kind, ServiceEventKind::PrinterAdded);
  EXPECT_EQ(events[0].queue, "New_queue");

  // Read again from the same point: nothing new.
  EXPECT_TRUE(read_events(response.get(), next).empty());
  // Every sequence in the response is below 7, so the second read adds nothing and next stays put.
  EXPECT_EQ(next, 7);
}

// An empty response and a null one both give no events. With no events read, next keeps its value.
TEST(EventReader, AResponseWithoutEventsLeavesTheSequenceAlone) {
  auto response = notifications({});
  int next = 12;
  EXPECT_TRUE(read_events(response.get(), next).empty());
  EXPECT_EQ(next, 12);
  EXPECT_TRUE(read_events(nullptr, next).empty());
}

TEST(ScannerRelist, ListsAtMostOncePerIntervalAndTellsChangesOfTheSet) {
  using namespace std::chrono_literals;
  devices::ScannerRelist relist(30s);
  // A fixed time point instead of the real clock makes every due() and wait() result exact.
  const auto start = devices::ScannerRelist::Clock::time_point{} + 1h;
  EXPECT_TRUE(relist.due(start));  // never listed

  const std::vector<Scanner> two = {{"test:0", "Flatbed"}, {"test:1", "Feeder"}};
  // The first listing only records the set, so it reports no change.
  EXPECT_FALSE(relist.listed(start, two));  // the first listing is no change
  EXPECT_FALSE(relist.due(start + 29s));
  // At 29s into a 30s interval, one second is left. Once the interval has passed, wait() gives 0
  // rather than a negative time.
  EXPECT_EQ(relist.wait(start + 29s), 1000ms);
  EXPECT_TRUE(relist.due(start + 30s));
  EXPECT_EQ(relist.wait(start + 31s), 0ms);

  const std::vector<Scanner> reordered = {two[1], two[0]};
  // The same scanners in another order count as the same set.
  EXPECT_FALSE(relist.listed(start + 30s, reordered));
  EXPECT_TRUE(relist.listed(start + 60s, {two[0]}));  // one went away
  EXPECT_TRUE(relist.listed(start + 90s, two));       // and came back
  EXPECT_TRUE(relist.listed(start + 120s, {}));
  // A second empty listing matches the previous empty one, so it reports no change.
  EXPECT_FALSE(relist.listed(start + 150s, {}));
}

}  // namespace
}  // namespace devices::cups
