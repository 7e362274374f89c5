/*
 * Parses the orvane command line into LaunchOptions in one pass and stops at the first error, so
 * `error` holds a single message. Options that take a value read the next argument. A later repeat
 * overwrites an earlier one, while --scanner-option values accumulate in order.
 */
#include "desktop/launch_options.hpp"

namespace desktop {
namespace {

// "DEVICE:OPTION=VALUE"; the device name holds colons itself ("pnm:0"), the
// option name none, so the last colon before the "=" ends the device.
std::optional<devices::sane::DeviceDefault> parse_scanner_option(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  const auto colon = text.rfind(':', equals);
  // Example: in "pnm:0:filename=/path/page.pnm" the last colon before "=" follows "pnm:0", giving
  // device "pnm:0", option "filename" and value "/path/page.pnm". An empty device or option is
  // rejected; the value may be empty and may contain ":" or "=".
  if (colon == std::string::npos || colon == 0 || colon + 1 == equals) return std::nullopt;
  return devices::sane::DeviceDefault{
      text.substr(0, colon), {text.substr(colon + 1, equals - colon - 1), text.substr(equals + 1)}};
}

}  // namespace

ParsedLaunch parse_launch_options(const std::vector<std::string>& args) {
  ParsedLaunch parsed;
  auto& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::optional<std::string>& slot) {
      if (i + 1 >= args.size()) {
        parsed.error = arg + " needs a value";
        return;
      }
      slot = args[++i];
    };
    if (arg == "--scenario") {
      value(o.scenario);
    } else if (arg == "--screenshot") {
      value(o.screenshot);
    } else if (arg == "--dump-tree") {
      value(o.dump_tree);
    } else if (arg == "--action") {
      value(o.action);
      // When the value is missing, action stays unset and the error already set by value() stands.
      if (o.action && *o.action != "print-document" && *o.action != "scan-document") {
        parsed.error = "unknown action " + *o.action;
      }
    } else if (arg == "--sandbox") {
      o.sandbox = true;
    } else if (arg == "--scanner-option") {
      std::optional<std::string> text;
      value(text);
      if (text) {
        if (auto option = parse_scanner_option(*text)) {
          o.scanner_options.push_back(std::move(*option));
        } else {
          parsed.error = "--scanner-option needs DEVICE:OPTION=VALUE, not " + *text;
        }
      }
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else {
      parsed.error = "unknown argument " + arg;
    }
    if (!parsed.error.empty()) break;
  }
  return parsed;
}

}  // namespace desktop
