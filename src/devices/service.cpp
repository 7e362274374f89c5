/*
 * Rules shared by service implementations: page-based job progress, a fallback batch scan that
 * wraps one scan_page call, and ScannerRelist's record of when scanners were last listed and
 * whether their set of ids changed.
 */
#include "devices/service.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace devices {

std::optional<std::uint8_t> page_progress_percent(const PrintJob& job) {
  if (job.state == JobState::Completed) return 100;
  // A zero total would divide by zero, so it counts as unknown.
  if (!job.pages_total || *job.pages_total == 0 || !job.pages_completed) return std::nullopt;
  // Clamped: 7 of 5 pages gives 100; 3 of 8 gives 300 / 8 = 37.
  const std::uint64_t done = std::min<std::uint64_t>(*job.pages_completed, *job.pages_total);
  return static_cast<std::uint8_t>(done * 100 / *job.pages_total);
}

ScanBatchOutcome PrintScanService::scan_batch(const std::string& scanner_id, ScanOptions options,
                                              const ScanBatchEvents& events) {
  auto page = scan_page(scanner_id, options);
  // A failed single page is reported as page 1 failing with nothing delivered.
  if (!page) return ScanBatchOutcome{BatchEnd::Failed, 0, 1, page.error()};
  if (events.page) events.page(std::move(page.value()));
  return ScanBatchOutcome{BatchEnd::Finished, 1, 0, {}};
}

bool ScannerRelist::due(Clock::time_point now) const {
  return !last_ || now - *last_ >= least_interval_;
}

std::chrono::milliseconds ScannerRelist::wait(Clock::time_point now) const {
  if (due(now)) return std::chrono::milliseconds(0);
  // With a 5 s interval and the last listing 2 s ago, this gives 3000 ms.
  return std::chrono::duration_cast<std::chrono::milliseconds>(*last_ + least_interval_ - now);
}

bool ScannerRelist::listed(Clock::time_point now, const std::vector<Scanner>& scanners) {
  last_ = now;
  // Order is the backend's and may vary between listings; only the set counts.
  std::set<std::string> unique;
  for (const Scanner& scanner : scanners) unique.insert(scanner.id);
  std::vector<std::string> ids(unique.begin(), unique.end());
  // The first listing never counts as a change; duplicate ids collapse into one.
  const bool changed = ids_.has_value() && *ids_ != ids;
  ids_ = std::move(ids);
  return changed;
}

}  // namespace devices
