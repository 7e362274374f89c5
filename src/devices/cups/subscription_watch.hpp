#pragma once
// The scheduler's change events through one leased subscription read with
// the pull method (ippget), which works the same for a local scheduler and a
// remote one: nothing has to reach this machine from the server.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/cups/connection.hpp"
#include "devices/events.hpp"

namespace devices::cups {

struct WatchSettings {
  ServerSettings server;
  // Asked for on subscribing and renewed at half of it, so a program that
  // ends without cancelling leaves nothing behind for longer than this.
  std::chrono::seconds lease{300};
  // The longest wait between two reads. The server's hint (CUPS answers 60 s
  // and does not hold a read open) is kept when it is shorter; unset keeps
  // the hint alone. Two seconds: a change shows within about that, for one
  // small request per interval.
  std::optional<std::chrono::milliseconds> longest_wait{std::chrono::seconds(2)};
  // Between two attempts while the server cannot be reached.
  std::chrono::milliseconds retry_wait{2000};
};

class SubscriptionWatch final : public ServiceWatch {
 public:
  explicit SubscriptionWatch(WatchSettings settings);
  // Cancels the subscription (best effort, bounded by the connect timeout).
  ~SubscriptionWatch() override;
  SubscriptionWatch(const SubscriptionWatch&) = delete;
  SubscriptionWatch& operator=(const SubscriptionWatch&) = delete;

  WatchUpdate next() override;
  void stop() override;

  // The server's id of the current subscription (for tests and logs).
  std::optional<int> subscription_id() const;

 private:
  // Lost: the server no longer knows the subscription (lease ran out,
  // restarted without it). Refused: it answered, but not with success.
  enum class Outcome : std::uint8_t { Done, Refused, Failed, Lost };
  struct Reply {
    Outcome outcome = Outcome::Done;
    IppPtr response;
    std::string error;
  };

  Reply request(IppPtr request);
  Reply subscribe();
  Reply renew();
  Reply read();
  void cancel();
  // Sleeps until `until` or stop(); true when stopped.
  bool sleep_until(std::chrono::steady_clock::time_point until);
  bool stopping() const;
  void set_subscription(std::optional<int> id);
  // Turns a transport failure into the update to return, if any.
  std::optional<WatchUpdate> failed(const std::string& error);

  WatchSettings settings_;
  std::optional<Connection> connection_;
  std::optional<int> subscription_;  // written under mutex_
  int next_sequence_ = 1;
  bool reported_failure_ = false;
  bool refused_ = false;
  bool missed_ = false;
  std::chrono::steady_clock::time_point retry_at_{};
  std::chrono::steady_clock::time_point next_read_{};
  std::chrono::steady_clock::time_point renew_at_{};

  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool stop_ = false;
};

}  // namespace devices::cups
