#pragma once
// Drives a root widget the way the host does: update calls until something
// holds, with a bound so a missing result fails instead of hanging. An update
// that changed nothing is followed by a short sleep, so the workers get on.

#include <chrono>
#include <functional>
#include <thread>

namespace support {

// Updates `root` until `done` holds (true) or `limit` passes (false).
template <typename Root, typename Context>
bool pump_until(Root& root, Context& context, const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!root.update(context)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Applies whatever arrives within `span` (for "nothing happens").
template <typename Root, typename Context>
void pump_for(Root& root, Context& context, std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    if (!root.update(context)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace support
