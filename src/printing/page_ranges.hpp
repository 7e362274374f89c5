#pragma once
// The page range the user typed for printing ("1-3, 5"), read against the
// document's page count from its preview before anything is sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/records.hpp"
#include "platform/result.hpp"

namespace printing {

// Pages or ranges separated by commas, counted from 1; spaces are ignored.
// Empty text means every page (no ranges). The ranges come back in order and
// merged where they overlap or touch, as printers expect them. Without a page
// count only the form is checked. An error is a sentence for the user saying
// what is wrong.
platform::Result<std::vector<devices::PageRange>> page_ranges_for_submission(
    std::string_view text, std::optional<std::uint32_t> page_count);

}  // namespace printing
