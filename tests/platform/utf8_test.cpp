#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, ReplacesEachMaximalInvalidSubpartOnce) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"Stra\xC3\x9F"
       "e",
       "Stra\xC3\x9F"
       "e"},
      {"\xFF", r},
      {"a\xC3", "a" + r},
      {"\xE2\x82", r},  // truncated three-byte sequence: one subpart
      {"\xE2\x82"
       "A",
       r + "A"},
      {"\xED\xA0\x80", r + r + r},  // surrogate: every byte on its own
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xC0\xAF", r + r},                  // overlong
      {"ok\x80"
       "ok",
       "ok" + r + "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::decode_utf8_lossy(c.in), c.out) << c.in;
    EXPECT_EQ(platform::is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(platform::trim_whitespace(" \t\r\n word \v\f"), "word");
  EXPECT_EQ(platform::trim_whitespace("\u00a0\u2003word\u3000"), "word");
  EXPECT_EQ(platform::trim_whitespace("\u200bword"), "\u200bword")
      << "zero width space is not white";
  EXPECT_EQ(platform::trim_whitespace("a b"), "a b");
  EXPECT_EQ(platform::trim_whitespace("   "), "");
}

// Strict reading refuses what is not UTF-8; reading by shape takes any
// well-shaped sequence for the value it spells. Both step over a malformed
// byte as one U+FFFD.
TEST(Utf8, DecodesByStrictnessAndStepsOverMalformedBytes) {
  using platform::Utf8Check;
  struct Case {
    std::string in;
    char32_t strict;
    std::size_t strict_length;
    char32_t shape;
    std::size_t shape_length;
  };
  const Case cases[] = {
      {"A", U'A', 1, U'A', 1},
      {"\xC3\xA9", 0xE9, 2, 0xE9, 2},
      {"\xE2\x80\x83", 0x2003, 3, 0x2003, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, 0x1F600, 4},
      {"\xE0\x80\xA0", 0xFFFD, 1, 0x20, 3},          // overlong space
      {"\xED\xA0\x80", 0xFFFD, 1, 0xD800, 3},        // surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1, 0x110000, 4},  // above U+10FFFF
      {"\xC0\xA0", 0xFFFD, 1, 0xFFFD, 1},            // lead byte never used
      {"\xE2\x82", 0xFFFD, 1, 0xFFFD, 1},            // cut short
      {"\xE2(\x80", 0xFFFD, 1, 0xFFFD, 1},           // not a continuation byte
      {"\x80", 0xFFFD, 1, 0xFFFD, 1},
  };
  for (const auto& c : cases) {
    const auto strict = platform::decode_utf8_at(c.in, 0, Utf8Check::Strict);
    EXPECT_EQ(strict.value, c.strict) << c.in;
    EXPECT_EQ(strict.length, c.strict_length) << c.in;
    const auto shape = platform::decode_utf8_at(c.in, 0, Utf8Check::Shape);
    EXPECT_EQ(shape.value, c.shape) << c.in;
    EXPECT_EQ(shape.length, c.shape_length) << c.in;
  }
}

TEST(Utf8, FirstCharactersNeverCutsOneInHalf) {
  using platform::Utf8Check;
  EXPECT_EQ(platform::first_characters("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(platform::first_characters("ab", 5), "ab");
  EXPECT_EQ(platform::first_characters("ab", 0), "");
  // A malformed byte is one character; an overlong form read by shape is one.
  EXPECT_EQ(platform::first_characters("\xFF\xFF"
                                       "a",
                                       2),
            "\xFF\xFF");
  EXPECT_EQ(platform::first_characters("\xE0\x80\xA0x", 1, Utf8Check::Strict), "\xE0");
  EXPECT_EQ(platform::first_characters("\xE0\x80\xA0x", 1, Utf8Check::Shape), "\xE0\x80\xA0");
}

TEST(Utf8, StripsControlsButKeepsTabAndLineFeed) {
  EXPECT_EQ(platform::strip_controls("a\tb\nc\x1b\x7f\xC2\x85\xC2\xA0"), "a\tb\nc\xC2\xA0");
}

}  // namespace
