#pragma once
// UTF-8 text from outside (file names, an engine's output, recognized text):
// one decoder, and the few operations built on it. A malformed sequence
// always reads as U+FFFD one byte long, so stepping through any bytes never
// passes the end and picks up again at the next byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How strictly a multi-byte sequence is read.
enum class Utf8Check {
  // Well-formed UTF-8 only: overlong forms, surrogates and values past
  // U+10FFFF are malformed.
  Strict,
  // Only the shape: a lead byte C2-F4 and the continuation bytes it asks for.
  // Overlong forms, surrogates and values past U+10FFFF decode to their value.
  Shape,
};

struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;  // bytes read, at least 1
};

// The character starting at `at` (which must be inside `text`).
CodePoint decode_utf8_at(std::string_view text, std::size_t at,
                         Utf8Check check = Utf8Check::Strict);

bool is_valid_utf8(std::string_view text);

// Every invalid sequence replaced by U+FFFD, one replacement per maximal
// invalid subpart. Valid input comes back as it is, without a copy.
std::string decode_utf8_lossy(std::string bytes);

// Unicode white space: tab to carriage return, space, next line, no-break
// space and the Zs spaces up to the ideographic one. Zero-width characters
// are not white space.
bool is_unicode_white_space(char32_t c);

// Strips Unicode white space at both ends.
std::string_view trim_whitespace(std::string_view text);

// Removes every control character (U+0000-U+001F, U+007F-U+009F) except tab
// and line feed.
std::string strip_controls(std::string_view text);

// The first `count` characters; never cuts a character in half.
std::string_view first_characters(std::string_view text, std::size_t count,
                                  Utf8Check check = Utf8Check::Strict);

}  // namespace platform
