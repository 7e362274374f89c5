/*
 * Checks page_ranges_for_submission, which turns the typed page field into sorted, merged page
 * ranges or a refusal message, against a table of inputs with and without a known page count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "printing/page_ranges.hpp"

namespace {

using devices::PageRange;

// The refusal for any input whose shape is wrong; many rows below share it.
constexpr const char* kForm = "Type pages as numbers or ranges, for example 1-3, 5.";

TEST(PageRanges, ReadAgainstThePageCount) {
  struct Case {
    const char* typed;
    std::optional<std::uint32_t> pages;
    std::vector<PageRange> ranges;  // when accepted
    const char* refusal;            // otherwise
  };
  // Blank input gives no ranges; ranges come out sorted, and overlapping or touching ones are
  // merged (1-3,2-4 becomes 1-4; 1,2 becomes 1-2). A number too large to hold counts as beyond the
  // page count when one is known, but as a bad form when none is.
  const Case cases[] = {
      {"", 4, {}, nullptr},
      {"   ", 4, {}, nullptr},
      {"2", 4, {{2, 2}}, nullptr},
      {"1-4", 4, {{1, 4}}, nullptr},
      {" 1 - 2 , 4 ", 4, {{1, 2}, {4, 4}}, nullptr},
      {"4, 1-2", 4, {{1, 2}, {4, 4}}, nullptr},
      {"1-3,2-4", 4, {{1, 4}}, nullptr},
      {"1,2", 4, {{1, 2}}, nullptr},
      {"3-1", 4, {}, "A range goes from the lower page to the higher one, for example 1-3."},
      {"0", 4, {}, "Pages are counted from 1."},
      {"0-2", 4, {}, "Pages are counted from 1."},
      {"9", 4, {}, "This document has 4 pages."},
      {"2-5", 4, {}, "This document has 4 pages."},
      {"99999999999999999999", 4, {}, "This document has 4 pages."},
      {"2", 1, {}, "This document has 1 page."},
      {"text", 4, {}, kForm},
      {"1-", 4, {}, kForm},
      {"-2", 4, {}, kForm},
      {"1,,2", 4, {}, kForm},
      {"1,", 4, {}, kForm},
      {"1-2-3", 4, {}, kForm},
      {"+1", 4, {}, kForm},
      {"1.5", 4, {}, kForm},
      // Without a page count only the form is checked.
      {"120", std::nullopt, {{120, 120}}, nullptr},
      {"99999999999999999999", std::nullopt, {}, kForm},
      {"3-1",
       std::nullopt,
       {},
       "A range goes from the lower page to the higher one, for example 1-3."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    const auto read = printing::page_ranges_for_submission(c.typed, c.pages);
    // A null refusal marks the rows that must be accepted.
    if (c.refusal) {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error(), c.refusal);
    } else {
      ASSERT_TRUE(read.ok()) << read.error();
      EXPECT_EQ(read.value(), c.ranges);
    }
  }
}

}  // namespace
