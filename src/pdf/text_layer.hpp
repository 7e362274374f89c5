#pragma once
// The invisible text of compact pages: words as strings of two-byte character
// ids in the glyphless font, and the ToUnicode map that gives the ids back
// their characters. Ids are numbered per document, in code point order, so
// characters from every Unicode plane fit.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// The characters of UTF-8 text: bytes that are not valid UTF-8 become
// U+FFFD, control characters are left out.
std::u32string text_characters(std::string_view utf8);

// Character ids 1 ... n for the distinct characters of a document, at most
// kMaxCharacterIds of them; further characters share the id of U+FFFD.
class CharacterIds {
 public:
  static constexpr std::size_t kMaxCharacterIds = 0xFFFE;

  explicit CharacterIds(std::u32string characters);

  std::uint16_t id(char32_t c) const;
  // The id as four hex digits, as written inside <...> Tj.
  void append_hex(std::string& out, char32_t c) const;
  std::size_t count() const { return characters_.size(); }

  // The ToUnicode CMap for these ids.
  std::string to_unicode_cmap() const;
  // The CIDToGIDMap stream data: every id reaches glyph 1.
  std::vector<std::uint8_t> cid_to_gid_map() const;

 private:
  std::u32string characters_;  // sorted, distinct; id = position + 1
};

}  // namespace pdf
