#pragma once
// What the print and scan service reports: printer queues, jobs, scanners and
// printers found on the network, plus the values the views derive from them.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace devices {

enum class PrinterState : std::uint8_t { Idle = 0, Processing = 1, Stopped = 2, Unreachable = 3 };

struct Marker {
  std::string name;
  std::optional<std::string> color;
  std::optional<std::uint8_t> level;  // percent 0..100
  friend bool operator==(const Marker&, const Marker&) = default;
};

struct PrinterQueue {
  std::string name;
  std::vector<std::string> state_reasons;
  std::optional<std::vector<Marker>> markers;
  bool responding = true;
  std::optional<std::string> detail;
  bool is_default = false;
  bool accepting_jobs = true;
  PrinterState state = PrinterState::Idle;
  friend bool operator==(const PrinterQueue&, const PrinterQueue&) = default;
};

enum class JobState : std::uint8_t {
  Pending = 0,
  Held = 1,
  Processing = 2,
  Stopped = 3,
  Canceled = 4,
  Aborted = 5,
  Completed = 6,
};

struct PrintJob {
  std::string id;
  std::string owner;
  std::string time_label;
  std::string printer;
  std::vector<std::string> state_reasons;
  std::optional<std::string> title;
  std::optional<std::uint32_t> pages_completed;
  std::optional<std::uint32_t> pages_total;
  std::uint64_t size = 0;
  std::optional<JobState> state;
  friend bool operator==(const PrintJob&, const PrintJob&) = default;
};

struct Scanner {
  std::string id;
  std::string name;
  friend bool operator==(const Scanner&, const Scanner&) = default;
};

struct DiscoveredPrinter {
  std::string uri;
  std::string name;
  std::optional<std::string> location;
  friend bool operator==(const DiscoveredPrinter&, const DiscoveredPrinter&) = default;
};

template <typename T>
using ListResult = platform::Result<std::vector<T>>;

// Why a change to a printer or document failed: the service refused it
// because the user lacks the right (and could not or would not prove
// otherwise), or anything else (the printer, the connection, the document).
struct OperationError {
  explicit OperationError(std::string message, bool refused = false)
      : text(std::move(message)), not_allowed(refused) {}
  std::string text;
  bool not_allowed = false;
  friend bool operator==(const OperationError&, const OperationError&) = default;
};
// Written as its text, with "(not allowed)" after a refusal; for logs and
// test failures.
std::ostream& operator<<(std::ostream& out, const OperationError& error);
using OperationStatus = platform::Result<platform::Unit, OperationError>;
// The id of the job a document became ("Office_laser-7"), or why it did not.
using PrintedJob = platform::Result<std::string, OperationError>;

// Where "Make preferred" took effect: for everyone on this computer (the
// server's default), or only for this user (~/.cups/lpoptions), which every
// CUPS client honours, when the server's default could not be changed.
enum class PreferredScope : std::uint8_t { Everyone = 0, ThisUser = 1 };
using PreferredResult = platform::Result<PreferredScope, OperationError>;

// A user name and password typed to prove a right the service asked for.
struct Credentials {
  std::string user;
  std::string password;
};
struct CredentialRequest {
  std::string user;  // the account the service would use unless told another
  int attempt = 1;   // 1 for the first question, 2 after a refused answer...
  int attempts = 1;  // how many questions at most
};
// Asked on a worker thread, which waits for the answer; nothing means the
// user gave up. The answer is used once and not kept.
using CredentialProvider =
    std::function<std::optional<Credentials>(const CredentialRequest& request)>;

// What a printer offers for one document, from its IPP attributes; an empty
// list means the printer offers no choice there.
enum class Orientation : std::uint8_t {
  Portrait = 3,  // the IPP enum values
  Landscape = 4,
  ReverseLandscape = 5,
  ReversePortrait = 6,
};
enum class ColorChoice : std::uint8_t { Color = 0, Monochrome = 1 };
enum class PrintQuality : std::uint8_t { Draft = 3, Normal = 4, High = 5 };

struct PrinterCapabilities {
  std::vector<std::string> media;  // PWG names, "iso_a4_210x297mm"
  std::optional<std::string> media_default;
  std::vector<Orientation> orientations;
  std::vector<ColorChoice> color_modes;
  std::vector<PrintQuality> qualities;
  bool page_ranges = false;
  friend bool operator==(const PrinterCapabilities&, const PrinterCapabilities&) = default;
};

// Pages first..last, counted from 1.
struct PageRange {
  std::uint32_t first = 1;
  std::uint32_t last = 1;
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

// How one document is printed; what is not chosen is the printer's default.
struct PrintOptions {
  std::uint16_t copies = 1;
  bool two_sided = false;
  std::vector<PageRange> pages;  // empty: every page
  std::optional<std::string> media;
  std::optional<Orientation> orientation;
  std::optional<ColorChoice> color;
  std::optional<PrintQuality> quality;
  friend bool operator==(const PrintOptions&, const PrintOptions&) = default;
};

// Friendly form of a queue name: "_" and "-" become spaces, runs collapse.
std::string display_name(std::string_view queue_name);

// "Ready", "Printing", "Paused", ...
std::string status_word(const PrinterQueue& queue);

// The job's title, else "Document {n}" from the id's last "-" part.
std::string job_display_title(const PrintJob& job);

bool is_active(const PrintJob& job);
bool is_finished(const PrintJob& job);
std::vector<PrintJob> active_jobs(const std::vector<PrintJob>& jobs);
std::vector<PrintJob> finished_jobs(const std::vector<PrintJob>& jobs);

struct PagePosition {
  std::uint32_t current = 1;
  std::uint32_t total = 1;
  friend bool operator==(const PagePosition&, const PagePosition&) = default;
};
PagePosition current_page(const PrintJob& job);

// Labels of a job state in the queue, the dashboard and the history.
std::string queue_label(std::optional<JobState> state);
std::string dashboard_label(JobState state);  // active states only
std::string history_label(JobState state);    // finished states only

}  // namespace devices
