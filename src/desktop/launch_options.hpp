#pragma once
// The command line of the `orvane` program.

#include <optional>
#include <string>
#include <vector>

#include "devices/sane/sane_scanner.hpp"

namespace desktop {

struct LaunchOptions {
  std::optional<std::string> scenario;
  std::optional<std::string> screenshot;  // PNG path: render and exit
  std::optional<std::string> dump_tree;   // JSON path: write the tree and exit
  std::optional<std::string> action;      // "print-document" or "scan-document"
  // Started by `scripts/run --sandbox` on its private services: the window
  // title says so.
  bool sandbox = false;
  // Set on every scan from that device ("pnm:0:filename=/path/page.pnm"):
  // how a virtual scanner learns which file it reads.
  std::vector<devices::sane::DeviceDefault> scanner_options;
  bool help = false;
};

struct ParsedLaunch {
  LaunchOptions options;
  std::string error;  // non-empty: the arguments were not understood
};

ParsedLaunch parse_launch_options(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: orvane [--scenario NAME] [--screenshot FILE.png | --dump-tree FILE.json]\n"
    "       orvane --action print-document|scan-document\n"
    "       orvane [--sandbox] [--scanner-option DEVICE:OPTION=VALUE]...\n";

}  // namespace desktop
