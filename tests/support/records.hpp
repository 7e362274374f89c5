#pragma once
// Builders of the device records the tests feed to services and views; each
// sets what its arguments name and leaves the rest at the record's defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "devices/records.hpp"

namespace support {

inline devices::PrinterQueue printer(std::string name, bool is_default = false,
                                     bool accepting = true) {
  devices::PrinterQueue queue;
  queue.name = std::move(name);
  queue.is_default = is_default;
  queue.accepting_jobs = accepting;
  return queue;
}

inline devices::PrinterQueue printer_in(std::string name, devices::PrinterState state,
                                        bool accepting = true) {
  auto queue = printer(std::move(name), false, accepting);
  queue.state = state;
  return queue;
}

inline devices::Marker marker(std::string name, std::optional<std::uint8_t> level) {
  return devices::Marker{std::move(name), std::nullopt, level};
}

inline devices::PrintJob job(std::string id, std::optional<devices::JobState> state) {
  devices::PrintJob out;
  out.id = std::move(id);
  out.state = state;
  return out;
}

}  // namespace support
