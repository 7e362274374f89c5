/*
 * Derives the text and selections the views show from service records: a readable queue name, a
 * printer's status word, a job's title, label and page position, and the split of jobs into active
 * and finished. The job helpers rely on the numeric order of JobState, where Pending, Held,
 * Processing and Stopped are 0 to 3 and Canceled, Aborted and Completed are 4 to 6. A job without
 * a state counts as neither active nor finished.
 */
#include "devices/records.hpp"

#include <ostream>

#include <algorithm>
#include <limits>

namespace devices {

std::ostream& operator<<(std::ostream& out, const OperationError& error) {
  out << error.text;
  if (error.not_allowed) out << " (not allowed)";
  return out;
}

// Words are split at underscores, hyphens and whitespace, and flush drops empty words, so runs and
// leading or trailing separators vanish: "__Office--laser_" becomes "Office laser".
std::string display_name(std::string_view queue_name) {
  std::string out;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!out.empty()) out.push_back(' ');
    out += word;
    word.clear();
  };
  for (char c : queue_name) {
    const bool separator = c == '_' || c == '-' || c == ' ' || c == '\t' || c == '\n' ||
                           c == '\r' || c == '\v' || c == '\f';
    if (separator) {
      flush();
    } else {
      word.push_back(c);
    }
  }
  flush();
  return out;
}

// Only Idle looks at accepting_jobs. The return after the switch covers a state value outside the
// enumerators.
std::string status_word(const PrinterQueue& queue) {
  switch (queue.state) {
    case PrinterState::Idle:
      return queue.accepting_jobs ? "Ready" : "Not accepting new documents";
    case PrinterState::Processing:
      return "Printing";
    case PrinterState::Stopped:
      return "Paused";
    case PrinterState::Unreachable:
      return "Cannot reach this printer";
  }
  return "Ready";
}

std::string job_display_title(const PrintJob& job) {
  if (job.title) return *job.title;
  // Takes the part after the last "-": "Office_laser-7" gives "Document 7". An id without a dash
  // is used whole.
  const auto dash = job.id.rfind('-');
  const std::string number = dash == std::string::npos ? job.id : job.id.substr(dash + 1);
  return "Document " + number;
}

bool is_active(const PrintJob& job) {
  return job.state && static_cast<std::uint8_t>(*job.state) <= 3;
}

bool is_finished(const PrintJob& job) {
  if (!job.state) return false;
  const auto value = static_cast<std::uint8_t>(*job.state);
  return value >= 4 && value <= 6;
}

std::vector<PrintJob> active_jobs(const std::vector<PrintJob>& jobs) {
  std::vector<PrintJob> out;
  std::copy_if(jobs.begin(), jobs.end(), std::back_inserter(out), is_active);
  return out;
}

std::vector<PrintJob> finished_jobs(const std::vector<PrintJob>& jobs) {
  std::vector<PrintJob> out;
  std::copy_if(jobs.begin(), jobs.end(), std::back_inserter(out), is_finished);
  return out;
}

// Total is at least 1. Current is the page after the completed ones, clamped to total: 3 of 5 done
// gives 4 of 5, and 5 of 5 done gives min(5, 6) = 5.
PagePosition current_page(const PrintJob& job) {
  PagePosition position;
  position.total = job.pages_total && *job.pages_total >= 1 ? *job.pages_total : 1;
  if (!job.pages_completed) {
    position.current = 1;
  } else {
    // The maximum value is kept as it is rather than incremented, so the +1 cannot wrap to 0.
    const std::uint32_t next = *job.pages_completed == std::numeric_limits<std::uint32_t>::max()
                                   ? *job.pages_completed
                                   : *job.pages_completed + 1;
    position.current = std::min(position.total, next);
  }
  return position;
}

std::string queue_label(std::optional<JobState> state) {
  // A job with no reported state reads as in progress, the same as Pending and Processing.
  if (!state) return "In progress";
  switch (*state) {
    case JobState::Pending:
    case JobState::Processing:
      return "In progress";
    case JobState::Held:
      return "Waiting";
    case JobState::Stopped:
      return "Needs attention";
    case JobState::Canceled:
      return "Canceled";
    case JobState::Aborted:
      return "Could not print";
    case JobState::Completed:
      return "Printed";
  }
  return "In progress";
}

// Finished states give an empty string.
std::string dashboard_label(JobState state) {
  switch (state) {
    case JobState::Pending:
    case JobState::Processing:
      return "Printing now";
    case JobState::Held:
      return "Waiting to print";
    case JobState::Stopped:
      return "Needs attention";
    default:
      return "";
  }
}

// Active states give an empty string.
std::string history_label(JobState state) {
  switch (state) {
    case JobState::Canceled:
      return "Canceled";
    case JobState::Aborted:
      return "Did not print";
    case JobState::Completed:
      return "Printed";
    default:
      return "";
  }
}

}  // namespace devices
