#include "devices/cups/subscription_watch.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <utility>

#include "devices/cups/event_reader.hpp"

namespace devices::cups {
namespace {

using Clock = std::chrono::steady_clock;

// Server-wide: a printer URI without a queue covers every queue and job.
constexpr const char* kEveryPrinter = "ipp://localhost/";

IppPtr subscription_request(ipp_op_t operation, std::optional<int> id) {
  IppPtr request = new_request(operation);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               kEveryPrinter);
  if (id) {
    ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", *id);
  }
  return request;
}

// A year is more than any server grants and still fits an IPP integer.
constexpr std::chrono::seconds::rep kLongestLease = 365L * 24 * 60 * 60;

int lease_seconds(std::chrono::seconds lease) {
  return static_cast<int>(std::clamp<std::chrono::seconds::rep>(lease.count(), 1, kLongestLease));
}

}  // namespace

SubscriptionWatch::SubscriptionWatch(WatchSettings settings) : settings_(std::move(settings)) {}

SubscriptionWatch::~SubscriptionWatch() { cancel(); }

void SubscriptionWatch::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  woken_.notify_all();
}

bool SubscriptionWatch::stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

std::optional<int> SubscriptionWatch::subscription_id() const {
  std::lock_guard lock(mutex_);
  return subscription_;
}

void SubscriptionWatch::set_subscription(std::optional<int> id) {
  std::lock_guard lock(mutex_);
  subscription_ = id;
}

bool SubscriptionWatch::sleep_until(Clock::time_point until) {
  std::unique_lock lock(mutex_);
  return woken_.wait_until(lock, until, [&] { return stop_; });
}

SubscriptionWatch::Reply SubscriptionWatch::request(IppPtr message) {
  Reply reply;
  if (!connection_) {
    auto opened = Connection::open(settings_.server);
    if (!opened) {
      reply.outcome = Outcome::Failed;
      reply.error = opened.error();
      return reply;
    }
    connection_.emplace(std::move(opened.value()));
  }
  // cupsDoRequest takes ownership of the request.
  reply.response.reset(cupsDoRequest(connection_->http(), message.release(), "/"));
  if (!reply.response) {
    // No answer at all: the connection is gone; the next attempt opens a new one.
    connection_.reset();
    reply.outcome = Outcome::Failed;
    reply.error = last_error_text();
    return reply;
  }
  const ipp_status_t status = ippGetStatusCode(reply.response.get());
  if (status <= IPP_STATUS_OK_CONFLICTING) return reply;
  reply.error = last_error_text();
  if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    reply.outcome = Outcome::Lost;
  } else if (status >= IPP_STATUS_ERROR_INTERNAL &&
             status != IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED) {
    // The server is there but cannot serve now (shutting down, busy).
    connection_.reset();
    reply.outcome = Outcome::Failed;
  } else {
    reply.outcome = Outcome::Refused;
  }
  return reply;
}

SubscriptionWatch::Reply SubscriptionWatch::subscribe() {
  IppPtr message = subscription_request(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, std::nullopt);
  ipp_t* raw = message.get();
  ippAddString(raw, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
  const auto& names = subscribed_event_names();
  ippAddStrings(raw, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                static_cast<int>(names.size()), nullptr, names.data());
  ippAddInteger(raw, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                lease_seconds(settings_.lease));
  Reply reply = request(std::move(message));
  // "Not found" here is about the server-wide printer URI, not a subscription.
  if (reply.outcome == Outcome::Lost) reply.outcome = Outcome::Refused;
  if (reply.outcome != Outcome::Done) return reply;
  const auto id =
      integer_of(ippFindAttribute(reply.response.get(), "notify-subscription-id", IPP_TAG_ZERO));
  if (!id) {
    // Accepted but without an id: as good as refused (a server that takes
    // the request but cannot keep subscriptions).
    reply.outcome = Outcome::Refused;
    reply.error = "The print service gave no subscription id";
    return reply;
  }
  set_subscription(*id);
  next_sequence_ = 1;
  // A server may grant a shorter lease than asked for; renew within it.
  const auto granted =
      integer_of(ippFindAttribute(reply.response.get(), "notify-lease-duration", IPP_TAG_ZERO));
  std::chrono::seconds lease = settings_.lease;
  if (granted && *granted > 0 && std::chrono::seconds(*granted) < lease) {
    lease = std::chrono::seconds(*granted);
  }
  renew_at_ = Clock::now() + lease / 2;
  next_read_ = Clock::now();
  return reply;
}

SubscriptionWatch::Reply SubscriptionWatch::renew() {
  IppPtr message = subscription_request(IPP_OP_RENEW_SUBSCRIPTION, subscription_id());
  ippAddInteger(message.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-lease-duration",
                lease_seconds(settings_.lease));
  Reply reply = request(std::move(message));
  if (reply.outcome == Outcome::Done) renew_at_ = Clock::now() + settings_.lease / 2;
  return reply;
}

SubscriptionWatch::Reply SubscriptionWatch::read() {
  IppPtr message = new_request(IPP_OP_GET_NOTIFICATIONS);
  ippAddString(message.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               kEveryPrinter);
  ippAddInteger(message.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids",
                subscription_id().value_or(0));
  ippAddInteger(message.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers",
                next_sequence_);
  // Waiting on the server would hold a connection (and a server slot) open;
  // the server's interval hint paces the reads instead.
  ippAddBoolean(message.get(), IPP_TAG_OPERATION, "notify-wait", 0);
  return request(std::move(message));
}

void SubscriptionWatch::cancel() {
  const auto id = subscription_id();
  if (!id) return;
  set_subscription(std::nullopt);
  // Best effort: a server that cannot be reached drops it when the lease ends.
  (void)request(subscription_request(IPP_OP_CANCEL_SUBSCRIPTION, id));
}

std::optional<WatchUpdate> SubscriptionWatch::failed(const std::string& error) {
  retry_at_ = Clock::now() + settings_.retry_wait;
  if (reported_failure_) return std::nullopt;
  reported_failure_ = true;
  return WatchUpdate::of(WatchState::Failed, error);
}

WatchUpdate SubscriptionWatch::next() {
  for (;;) {
    if (stopping()) {
      cancel();
      return WatchUpdate::of(WatchState::Stopped);
    }
    if (refused_) {
      // Nothing more will come; wait for stop().
      (void)sleep_until(Clock::time_point::max());
      continue;
    }
    if (reported_failure_ && sleep_until(retry_at_)) continue;

    if (!subscription_id()) {
      Reply reply = subscribe();
      if (reply.outcome == Outcome::Refused) {
        refused_ = true;
        return WatchUpdate::of(WatchState::Refused, reply.error);
      }
      if (reply.outcome != Outcome::Done) {
        if (auto update = failed(reply.error)) return *update;
        continue;
      }
      if (reported_failure_ || missed_) {
        reported_failure_ = false;
        missed_ = false;
        WatchUpdate update = WatchUpdate::of(WatchState::Watching);
        update.missed = true;
        return update;
      }
      continue;
    }

    if (!reported_failure_ && sleep_until(std::min(next_read_, renew_at_))) continue;
    const auto now = Clock::now();

    if (now >= renew_at_) {
      Reply reply = renew();
      if (reply.outcome == Outcome::Failed) {
        if (auto update = failed(reply.error)) return *update;
        continue;
      }
      if (reply.outcome != Outcome::Done) {
        // Gone or no longer renewable: a new one replaces it.
        set_subscription(std::nullopt);
        missed_ = true;
        continue;
      }
    }
    if (now < next_read_ && !reported_failure_) continue;

    const int sequence_asked = next_sequence_;
    Reply reply = read();
    if (reply.outcome == Outcome::Failed) {
      if (auto update = failed(reply.error)) return *update;
      continue;
    }
    if (reply.outcome != Outcome::Done) {
      // The server no longer knows it (lease ran out, restarted without it):
      // whatever happened in between is unknown.
      set_subscription(std::nullopt);
      missed_ = true;
      continue;
    }
    const auto hint =
        integer_of(ippFindAttribute(reply.response.get(), "notify-get-interval", IPP_TAG_ZERO));
    std::chrono::milliseconds wait = std::chrono::seconds(hint && *hint > 0 ? *hint : 60);
    if (settings_.longest_wait) wait = std::min(wait, *settings_.longest_wait);
    next_read_ = Clock::now() + wait;

    WatchUpdate update;
    update.events = read_events(reply.response.get(), next_sequence_);
    // The server keeps a bounded number of events: a gap means some were dropped.
    const auto first =
        ippFindAttribute(reply.response.get(), "notify-sequence-number", IPP_TAG_INTEGER);
    if (first && ippGetInteger(first, 0) > sequence_asked) update.missed = true;
    if (reported_failure_ || missed_) {
      reported_failure_ = false;
      missed_ = false;
      update.missed = true;
    }
    if (!update.events.empty() || update.missed) return update;
  }
}

}  // namespace devices::cups
