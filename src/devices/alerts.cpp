/*
 * Turns printer and job snapshots into keyed alert conditions, then reports only the conditions
 * that first appear between two snapshots. alert_conditions maps each of these to an Alert whose
 * key names the condition: a stopped or unreachable printer, a printer reason with a known
 * keyword, an empty marker, and a finished, failed or held job. When two conditions share a key,
 * only the first is kept. AlertLedger::update compares this call's keys with the previous call's
 * keys. It skips keys announced through caused_by_user while their deadline holds, and prunes
 * those deadlines once they have passed.
 */
#include "devices/alerts.hpp"

#include <array>
#include <string_view>

namespace devices {
namespace {

// A reason's severity suffix is dropped: "media-empty-report" turning into
// "media-empty-warning" is the same condition, told once.
std::string without_severity(std::string_view reason) {
  // Only the first matching suffix is removed. A reason that is nothing but a suffix, such as
  // "-error", is kept whole, because its size must exceed the suffix's.
  for (std::string_view suffix : {"-report", "-warning", "-error"}) {
    if (reason.size() > suffix.size() && reason.ends_with(suffix)) {
      reason.remove_suffix(suffix.size());
      break;
    }
  }
  return std::string(reason);
}

struct ReasonRule {
  std::string_view keyword;  // found anywhere in the reason
  AlertKind kind;
};

// Supplies before "offline" and friends, so "marker-supply-low" is a supply.
constexpr std::array<ReasonRule, 11> kReasonRules{{
    {"toner-empty", AlertKind::SupplyEmpty},
    {"marker-supply-empty", AlertKind::SupplyEmpty},
    {"toner-low", AlertKind::SupplyLow},
    {"marker-supply-low", AlertKind::SupplyLow},
    {"media-empty", AlertKind::PrinterNeedsAttention},
    {"out-of-paper", AlertKind::PrinterNeedsAttention},
    {"jam", AlertKind::PrinterNeedsAttention},
    {"cover-open", AlertKind::PrinterNeedsAttention},
    {"door-open", AlertKind::PrinterNeedsAttention},
    {"offline", AlertKind::PrinterNeedsAttention},
    {"not-connected", AlertKind::PrinterNeedsAttention},
}};

// The first rule whose keyword occurs anywhere in the reason wins, so table order settles
// overlaps. A reason matching no keyword gives no alert.
std::optional<AlertKind> kind_of_reason(std::string_view reason) {
  for (const ReasonRule& rule : kReasonRules) {
    if (reason.find(rule.keyword) != std::string_view::npos) return rule.kind;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Alert> alert_conditions(const std::vector<PrinterQueue>& printers,
                                    const std::vector<PrintJob>& jobs) {
  std::vector<Alert> conditions;
  std::set<std::string> keys;
  // A key already added is skipped. A printer that is Unreachable and also reports
  // "offline-report" therefore yields one "printer:<name>:offline" alert, the one added first.
  const auto add = [&](Alert alert) {
    if (keys.insert(alert.key).second) conditions.push_back(std::move(alert));
  };
  for (const PrinterQueue& printer : printers) {
    const std::string prefix = "printer:" + printer.name + ":";
    if (printer.state == PrinterState::Stopped) {
      add(Alert{AlertKind::PrinterStopped, prefix + "stopped", printer.name, std::nullopt, ""});
    }
    if (printer.state == PrinterState::Unreachable) {
      add(Alert{AlertKind::PrinterNeedsAttention, prefix + "offline", printer.name, std::nullopt,
                "offline"});
    }
    for (const std::string& reported : printer.state_reasons) {
      const std::string reason = without_severity(reported);
      if (const auto kind = kind_of_reason(reason)) {
        add(Alert{*kind, prefix + reason, printer.name, std::nullopt, reason});
      }
    }
    if (printer.markers) {
      for (const Marker& marker : *printer.markers) {
        // A marker with no known level is skipped, and only a level of exactly zero counts as
        // empty. The marker name is part of the key, so each empty supply is its own condition.
        if (marker.level && *marker.level == 0) {
          add(Alert{AlertKind::SupplyEmpty, prefix + "supply-empty:" + marker.name, printer.name,
                    std::nullopt, marker.name});
        }
      }
    }
  }
  for (const PrintJob& job : jobs) {
    // A job with no known state gives no alert, and neither do Pending, Processing or Canceled
    // jobs.
    if (!job.state) continue;
    const std::string prefix = "job:" + job.id + ":";
    switch (*job.state) {
      case JobState::Completed:
        add(Alert{AlertKind::DocumentFinished, prefix + "finished", job.printer, job.id, ""});
        break;
      case JobState::Aborted:
      case JobState::Stopped:
        add(Alert{AlertKind::DocumentFailed, prefix + "failed", job.printer, job.id, ""});
        break;
      case JobState::Held:
        add(Alert{AlertKind::DocumentHeld, prefix + "held", job.printer, job.id, ""});
        break;
      case JobState::Pending:
      case JobState::Processing:
      case JobState::Canceled:
        break;
    }
  }
  return conditions;
}

std::vector<Alert> AlertLedger::update(const std::vector<PrinterQueue>& printers,
                                       const std::vector<PrintJob>& jobs, Clock::time_point now) {
  const std::vector<Alert> conditions = alert_conditions(printers, jobs);
  std::set<std::string> present;
  for (const Alert& alert : conditions) present.insert(alert.key);

  std::vector<Alert> told;
  // On the first call present_ is empty, so nothing is reported and only the baseline is stored.
  if (present_) {
    for (const Alert& alert : conditions) {
      // Example: "job:Office_laser-3:finished" was absent last time and is present now. It is
      // reported unless a live caused_by_user entry covers "job:Office_laser-3" or the full key.
      if (!present_->contains(alert.key) && !expected(alert.key, now)) told.push_back(alert);
    }
  }
  present_ = std::move(present);
  // Pruning happens after the check, and an entry whose deadline equals now is kept until a later
  // update.
  std::erase_if(expected_until_, [&](const auto& entry) { return entry.second < now; });
  return told;
}

void AlertLedger::caused_by_user(const std::string& key, Clock::time_point now,
                                 std::chrono::seconds within) {
  // A repeated call for the same key replaces its deadline rather than adding a second one.
  expected_until_[key] = now + within;
}

bool AlertLedger::expected(const std::string& key, Clock::time_point now) const {
  for (const auto& [expected_key, until] : expected_until_) {
    if (until < now) continue;
    // A prefix matches only at a ':' boundary: "job:A" covers "job:A:finished" but not
    // "job:AB:finished".
    if (key == expected_key || (key.size() > expected_key.size() && key.starts_with(expected_key) &&
                                key[expected_key.size()] == ':')) {
      return true;
    }
  }
  return false;
}

}  // namespace devices
