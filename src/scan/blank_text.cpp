#include "scan/blank_text.hpp"

#include "platform/utf8.hpp"

namespace scan {

// Recognized text is read by shape alone: a malformed byte is one character
// that is not white space, and an overlong or surrogate form counts as what
// it encodes.
bool is_blank(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const platform::CodePoint c = platform::decode_utf8_at(utf8, i, platform::Utf8Check::Shape);
    if (!platform::is_unicode_white_space(c.value)) return false;
    i += c.length;
  }
  return true;
}

std::string first_characters(std::string_view utf8, std::size_t count) {
  return std::string(platform::first_characters(utf8, count, platform::Utf8Check::Shape));
}

}  // namespace scan
