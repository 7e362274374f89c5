// Reading CUPS responses into records, from IPP messages built here the way
// cupsd builds them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "devices/cups/ipp_message.hpp"
#include "devices/cups/job_reader.hpp"
#include "devices/cups/print_options.hpp"
#include "devices/cups/printer_reader.hpp"
#include "devices/cups/time_label.hpp"

namespace devices::cups {
namespace {

// Adds one attribute holding all given strings, with no language (nullptr), mirroring how cupsd
// encodes name, keyword, text and URI values.
void add_text(ipp_t* message, ipp_tag_t group, ipp_tag_t type, const char* name,
              std::vector<const char*> values) {
  ippAddStrings(message, group, type, name, static_cast<int>(values.size()), nullptr,
                values.data());
}

// Three printer groups separated by ippAddSeparator, each shaped to exercise one part of
// read_queues. Studio has markers with odd values, Office processes but reports an unavailable
// message, and Hallway is paused.
IppPtr printers_response() {
  IppPtr response(ippNew());
  ippSetStatusCode(response.get(), IPP_STATUS_OK);
  // Responses open with an operation group carrying the charset; the printer groups follow it.
  add_text(response.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", {"utf-8"});

  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", {"Studio_printer"});
  ippAddInteger(response.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons",
           {"toner-low-report", "media-empty-warning"});
  ippAddBoolean(response.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names",
           {"Black", "Cyan", "Waste"});
  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-colors",
           {"#111111", "none", "#00FFFF"});
  // The expectations below show that the reader treats -2 as an absent level and clamps 130 to
  // 100.
  const int levels[] = {42, -2, 130};
  ippAddIntegers(response.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", 3, levels);
  // The separator closes Studio_printer's group, so the following attributes form the next
  // printer.
  ippAddSeparator(response.get());

  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", {"Office_laser"});
  ippAddInteger(response.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                IPP_PSTATE_PROCESSING);
  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", {"none"});
  // This message is what turns a processing printer into an Unreachable one in the expectations
  // below.
  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message",
           {"The printer may not exist or is unavailable at this time."});
  ippAddBoolean(response.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 0);
  ippAddSeparator(response.get());

  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", {"Hallway_printer"});
  ippAddInteger(response.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_STOPPED);
  add_text(response.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", {"paused"});
  ippAddBoolean(response.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  return response;
}

TEST(ReadQueues, EveryPrinterGroupBecomesAQueue) {
  const IppPtr response = printers_response();
  // The second argument names the default queue, so only Office_laser is expected to have
  // is_default set.
  const auto queues = read_queues(response.get(), std::string("Office_laser"));
  ASSERT_EQ(queues.size(), 3u);

  const PrinterQueue& studio = queues[0];
  EXPECT_EQ(studio.name, "Studio_printer");
  EXPECT_EQ(studio.state, PrinterState::Idle);
  EXPECT_TRUE(studio.responding);
  EXPECT_FALSE(studio.is_default);
  EXPECT_EQ(studio.state_reasons,
            (std::vector<std::string>{"toner-low-report", "media-empty-warning"}));
  const std::vector<Marker> markers = {
      {"Black", "#111111", 42}, {"Cyan", std::nullopt, std::nullopt}, {"Waste", "#00FFFF", 100}};
  EXPECT_EQ(studio.markers, markers);

  const PrinterQueue& office = queues[1];
  // The unavailable message wins over IPP_PSTATE_PROCESSING, and responding is false to match.
  EXPECT_EQ(office.state, PrinterState::Unreachable);
  EXPECT_FALSE(office.responding);
  EXPECT_TRUE(office.is_default);
  EXPECT_FALSE(office.accepting_jobs);
  // The lone "none" keyword becomes an empty reason list.
  EXPECT_TRUE(office.state_reasons.empty());
  // Without marker-names the printer has no marker list at all, rather than an empty one.
  EXPECT_FALSE(office.markers.has_value());
  EXPECT_EQ(office.detail, std::optional<std::string>(
                               "The printer may not exist or is unavailable at this time."));

  EXPECT_EQ(queues[2].state, PrinterState::Stopped);
  EXPECT_EQ(queues[2].state_reasons, std::vector<std::string>{"paused"});
}

// printer_state_of combines all three inputs. "Waiting for printer to become available." means
// Unreachable even while processing, while "Connecting to printer." does not. Offline reasons
// override the IPP state, "printer-OFFLINE" included. An unknown state number such as 42 is
// Unreachable.
TEST(ReadQueues, StateFromStateReasonsAndMessage) {
  const struct {
    int state;
    std::vector<std::string> reasons;
    std::string message;
    PrinterState expected;
  } cases[] = {
      {IPP_PSTATE_IDLE, {}, "", PrinterState::Idle},
      {IPP_PSTATE_PROCESSING, {}, "Printing page 2", PrinterState::Processing},
      {IPP_PSTATE_PROCESSING,
       {"connecting-to-device"},
       "Connecting to printer.",
       PrinterState::Processing},
      {IPP_PSTATE_PROCESSING,
       {},
       "Waiting for printer to become available.",
       PrinterState::Unreachable},
      {IPP_PSTATE_STOPPED, {"paused"}, "", PrinterState::Stopped},
      {IPP_PSTATE_IDLE, {"offline-report"}, "", PrinterState::Unreachable},
      {IPP_PSTATE_STOPPED, {"printer-OFFLINE"}, "", PrinterState::Unreachable},
      {42, {}, "", PrinterState::Unreachable},
  };
  for (const auto& c : cases) {
    // Labels each failure with its message and state, since the cases share one EXPECT.
    SCOPED_TRACE(c.message + " / state " + std::to_string(c.state));
    EXPECT_EQ(printer_state_of(c.state, c.reasons, c.message), c.expected);
  }
}

TEST(ReadQueues, MarkersNeedNames) {
  // Names decide whether markers exist: with none, colours and levels are ignored and the result
  // is nullopt.
  EXPECT_EQ(read_markers({}, {"#000000"}, {50}), std::nullopt);
  // Shorter colour and level lists leave the rest absent.
  const auto markers = read_markers({"Black", "Colour"}, {}, {0});
  ASSERT_TRUE(markers);
  EXPECT_EQ(*markers, (std::vector<Marker>{{"Black", std::nullopt, 0},
                                           {"Colour", std::nullopt, std::nullopt}}));
}

// Forces TZ to UTC so that local-time labels do not depend on the machine's zone. Any previous
// value is restored, or TZ is unset if there was none.
class LocalTime : public testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    saved_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    // The 1 overwrites any TZ already set. tzset then makes the C library reread it before
    // localtime is used.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> saved_;
};

// 2026-03-12 10:00:00 UTC
constexpr std::time_t kNow = 1773309600;
// 86400 seconds, used to step whole days back from kNow.
constexpr std::time_t kDay = 24 * 60 * 60;

// Labels follow calendar days in local time, not 24-hour spans. For example kNow - 71 days lands
// on 31 December 2025, a different year, so the year is shown. Times ahead of now still read
// "today", and 0 gives an empty label.
TEST_F(LocalTime, TimeLabelsInWords) {
  const struct {
    std::time_t when;
    std::string label;
  } cases[] = {
      {kNow - 60, "today"},
      {kNow - 10 * 60 * 60, "today"},          // 00:00 the same day
      {kNow - 10 * 60 * 60 - 1, "yesterday"},  // 23:59:59 the day before
      {kNow + 3600, "today"},                  // a clock ahead
      {kNow - 2 * kDay, "10 March"},
      {kNow - 71 * kDay, "31 December 2025"},
      {kNow - 365 * kDay, "12 March 2025"},
      {0, ""},
  };
  for (const auto& c : cases) {
    // Streaming c.when shows which timestamp produced a wrong label.
    EXPECT_EQ(time_label(c.when, kNow), c.label) << c.when;
  }
}

TEST_F(LocalTime, JobsFromJobGroups) {
  IppPtr response(ippNew());
  ippSetStatusCode(response.get(), IPP_STATUS_OK);
  add_text(response.get(), IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", {"utf-8"});
  // Writes the attributes every job group shares. A completion time of 0 marks a job that has not
  // finished.
  const auto job = [&](int id, const char* printer_uri, int state, int created, int completed) {
    ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
    add_text(response.get(), IPP_TAG_JOB, IPP_TAG_URI, "job-printer-uri", {printer_uri});
    ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", state);
    ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-creation", created);
    ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "time-at-completed", completed);
  };
  // Created two days ago but completed a minute ago: the "today" label expected below comes from
  // the completion time.
  job(42, "ipp://localhost/printers/Studio_printer", IPP_JSTATE_COMPLETED,
      static_cast<int>(kNow - 2 * kDay), static_cast<int>(kNow - 60));
  add_text(response.get(), IPP_TAG_JOB, IPP_TAG_NAME, "job-name", {"Travel itinerary.pdf"});
  add_text(response.get(), IPP_TAG_JOB, IPP_TAG_NAME, "job-originating-user-name", {"demo"});
  add_text(response.get(), IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons",
           {"processing-to-stop-point"});
  // Impressions are read as pages done and pages total.
  ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions-completed", 2);
  ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-impressions", 2);
  // Sizes are given in kilobytes: 430 becomes 430 × 1024 = 440320 bytes.
  ippAddInteger(response.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-k-octets", 430);
  ippAddSeparator(response.get());
  // The %20 in the printer URI is decoded, giving printer "Office laser" and id "Office laser-7".
  // Having no completion time, it is dated by creation, one day back: "yesterday".
  job(7, "ipp://localhost/printers/Office%20laser", IPP_JSTATE_PENDING,
      static_cast<int>(kNow - kDay), 0);
  ippAddSeparator(response.get());
  // State 12 is outside the IPP job states, but the group is still read as a job, with its state
  // left empty.
  job(8, "ipp://localhost/printers/Office_laser", 12, static_cast<int>(kNow), 0);
  ippAddSeparator(response.get());
  // A group without a job id is not a job.
  add_text(response.get(), IPP_TAG_JOB, IPP_TAG_NAME, "job-name", {"stray"});

  // kNow is passed as the current time so that the labels are deterministic.
  const auto jobs = read_jobs(response.get(), kNow);
  // Three jobs: the trailing group without a job-id is skipped.
  ASSERT_EQ(jobs.size(), 3u);
  // Job ids combine the printer name from the URI with the numeric IPP job id.
  EXPECT_EQ(jobs[0].id, "Studio_printer-42");
  EXPECT_EQ(jobs[0].printer, "Studio_printer");
  EXPECT_EQ(jobs[0].title, std::optional<std::string>("Travel itinerary.pdf"));
  EXPECT_EQ(jobs[0].owner, "demo");
  EXPECT_EQ(jobs[0].state, JobState::Completed);
  EXPECT_EQ(jobs[0].time_label, "today") << "a finished job is dated by when it finished";
  EXPECT_EQ(jobs[0].pages_completed, std::optional<std::uint32_t>(2));
  EXPECT_EQ(jobs[0].pages_total, std::optional<std::uint32_t>(2));
  EXPECT_EQ(jobs[0].size, 430u * 1024);
  EXPECT_EQ(jobs[0].state_reasons, std::vector<std::string>{"processing-to-stop-point"});

  EXPECT_EQ(jobs[1].id, "Office laser-7");
  EXPECT_EQ(jobs[1].state, JobState::Pending);
  EXPECT_EQ(jobs[1].time_label, "yesterday");
  EXPECT_EQ(jobs[1].title, std::nullopt);
  EXPECT_EQ(jobs[1].pages_completed, std::nullopt);
  EXPECT_EQ(jobs[1].pages_total, std::nullopt);

  EXPECT_EQ(jobs[2].state, std::nullopt) << "an unknown IPP job state";
}

// IPP job states run from pending (3) to completed (9). Numbers outside that range, such as 2 or
// 10, map to nullopt.
TEST(JobState, FollowsTheIppOrder) {
  EXPECT_EQ(job_state_of(IPP_JSTATE_PENDING), JobState::Pending);
  EXPECT_EQ(job_state_of(IPP_JSTATE_HELD), JobState::Held);
  EXPECT_EQ(job_state_of(IPP_JSTATE_PROCESSING), JobState::Processing);
  EXPECT_EQ(job_state_of(IPP_JSTATE_STOPPED), JobState::Stopped);
  EXPECT_EQ(job_state_of(IPP_JSTATE_CANCELED), JobState::Canceled);
  EXPECT_EQ(job_state_of(IPP_JSTATE_ABORTED), JobState::Aborted);
  EXPECT_EQ(job_state_of(IPP_JSTATE_COMPLETED), JobState::Completed);
  EXPECT_EQ(job_state_of(2), std::nullopt);
  EXPECT_EQ(job_state_of(10), std::nullopt);
}

TEST(ReadCapabilities, OnlyKnownChoicesAndADefaultThatIsOffered) {
  struct Case {
    const char* what;
    std::function<void(ipp_t*)> build;
    PrinterCapabilities expected;
  };
  // Returns a builder adding media-supported and, when preferred is non-null, a media-default.
  const auto media = [](std::vector<const char*> names, const char* preferred) {
    return [=](ipp_t* m) {
      add_text(m, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", names);
      if (preferred) add_text(m, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", {preferred});
    };
  };
  PrinterCapabilities sizes;
  sizes.media = {"iso_a4_210x297mm", "na_letter_8.5x11in"};
  sizes.media_default = "na_letter_8.5x11in";
  PrinterCapabilities no_default = sizes;
  no_default.media_default.reset();
  PrinterCapabilities choices;
  choices.orientations = {Orientation::Portrait, Orientation::Landscape};
  choices.color_modes = {ColorChoice::Monochrome, ColorChoice::Color};
  choices.qualities = {PrintQuality::Draft, PrintQuality::High};
  choices.page_ranges = true;

  // Expectations: custom_min_ sizes are left out, a repeated size appears once, and a default
  // absent from the offered sizes is dropped while the sizes are kept.
  const std::vector<Case> cases = {
      {"nothing offered", [](ipp_t*) {}, {}},
      {"sizes and the default",
       media({"iso_a4_210x297mm", "na_letter_8.5x11in", "custom_min_76.2x127mm"},
             "na_letter_8.5x11in"),
       sizes},
      {"a default that is not offered",
       media({"iso_a4_210x297mm", "na_letter_8.5x11in", "iso_a4_210x297mm"}, "iso_a3_297x420mm"),
       no_default},
      {"unknown values left out",
       [](ipp_t* m) {
         // IPP orientation 3 is portrait and 4 landscape. 7 has no Orientation here and is
         // dropped, and the repeated 4 appears once.
         const int orientations[] = {3, 4, 7, 4};
         ippAddIntegers(m, IPP_TAG_PRINTER, IPP_TAG_ENUM, "orientation-requested-supported", 4,
                        orientations);
         // Only monochrome and color are kept; process-monochrome and auto are dropped.
         add_text(m, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-color-mode-supported",
                  {"monochrome", "process-monochrome", "color", "auto"});
         // IPP print-quality 3 is draft and 5 high. 9 is outside the enum and is dropped.
         const int qualities[] = {3, 5, 9};
         ippAddIntegers(m, IPP_TAG_PRINTER, IPP_TAG_ENUM, "print-quality-supported", 3, qualities);
         ippAddBoolean(m, IPP_TAG_PRINTER, "page-ranges-supported", 1);
       },
       choices},
      {"attributes of the wrong type",
       [](ipp_t* m) {
         // Each attribute has the right name but the wrong value tag, and each is ignored, leaving
         // default capabilities.
         ippAddInteger(m, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "media-supported", 4);
         add_text(m, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-quality-supported", {"high"});
         add_text(m, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "page-ranges-supported", {"true"});
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IppPtr response(ippNew());
    c.build(response.get());
    EXPECT_EQ(read_capabilities(response.get()), c.expected);
  }
  // A null response yields default capabilities instead of failing.
  EXPECT_EQ(read_capabilities(nullptr), PrinterCapabilities{});
}

TEST(PrintOptionsForCups, OnlyChosenOptionsBesidesCopiesAndSides) {
  using Named = std::vector<std::pair<std::string, std::string>>;
  // Copies and sides are present even when nothing was chosen; defaults give "1" and "one-sided".
  EXPECT_EQ(cups_options_for(PrintOptions{}), (Named{{"copies", "1"}, {"sides", "one-sided"}}));
  PrintOptions chosen;
  chosen.copies = 3;
  chosen.two_sided = true;
  // A range whose start equals its end is written as one number, so these ranges give "1,3-5".
  chosen.pages = {{1, 1}, {3, 5}};
  chosen.media = "iso_a5_148x210mm";
  chosen.orientation = Orientation::ReverseLandscape;
  chosen.color = ColorChoice::Color;
  chosen.quality = PrintQuality::Draft;
  // Orientation and quality are sent as IPP enum numbers: ReverseLandscape is 5 and Draft is 3.
  EXPECT_EQ(cups_options_for(chosen), (Named{{"copies", "3"},
                                             {"sides", "two-sided-long-edge"},
                                             {"page-ranges", "1,3-5"},
                                             {"media", "iso_a5_148x210mm"},
                                             {"orientation-requested", "5"},
                                             {"print-color-mode", "color"},
                                             {"print-quality", "3"}}));
}

}  // namespace
}  // namespace devices::cups
