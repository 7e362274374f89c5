/*
 * Checks ocr::engine_message against a table of raw standard-error text: whitespace and control
 * bytes at either end go, inner newlines and tabs stay, bytes that are not UTF-8 become U+FFFD,
 * and results are cut at 500 bytes without splitting a character.
 */
#include <gtest/gtest.h>

#include <string>

#include "ocr/tesseract.hpp"

namespace {

TEST(EngineMessage, CleansWhatTheEngineSaidOnStandardError) {
  struct Case {
    std::string stderr_bytes;
    std::string message;
  };
  const Case cases[] = {
      {"  Failed loading language 'xyz'\a\n", "Failed loading language 'xyz'"},
      {"", ""},
      {" \n\t ", ""},
      {"line one\n\tline two\x1b[31m\r\n", "line one\n\tline two[31m"},
      {"bad \xFF byte\x7f\xC2\x85", "bad \xEF\xBF\xBD byte"},
      {std::string(600, 'x'), std::string(500, 'x')},
      {std::string(499, 'x') + "\xC3\xA9\xC3\xA9", std::string(499, 'x') + "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(ocr::engine_message(c.stderr_bytes), c.message);
}

}  // namespace
