/*
 * Builds the text that an invisible text layer needs: text_characters decodes UTF-8 into code
 * points, and CharacterIds gives each distinct character a two-byte id equal to its sorted
 * position plus one. The ids then appear in three places: as hex in page text, in a ToUnicode CMap
 * that maps them back to UTF-16, and in a CIDToGIDMap that sends every id to glyph 1. Because each
 * id depends on the whole sorted set, CharacterIds must be built from every character of the
 * document before any text is written.
 */
#include "pdf/text_layer.hpp"

#include <algorithm>
#include <cstdio>

namespace pdf {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Covers C0 controls, including tab and newline, as well as DEL and the C1 range.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void append_hex4(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Characters above the BMP become surrogate pairs: U+1F600 gives v = 0xF600, written as D83D DE00.
void append_utf16_hex(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    const char32_t v = c - 0x10000;
    append_hex4(out, 0xD800 + (v >> 10));
    append_hex4(out, 0xDC00 + (v & 0x3FF));
  } else {
    append_hex4(out, c);
  }
}

}  // namespace

std::u32string text_characters(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    // Lead bytes 0x80–0xC1 and 0xF5–0xFF keep length 0 and are treated as invalid.
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      least = 0x10000;
    }
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF and
    // surrogates.
    if (valid && (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    // Only one byte is consumed, so the bytes after it are examined again; a truncated E2 82 at
    // the end gives two U+FFFD.
    if (!valid) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (!is_control(c)) out += c;
    i += length;
  }
  return out;
}

CharacterIds::CharacterIds(std::u32string characters) : characters_(std::move(characters)) {
  std::sort(characters_.begin(), characters_.end());
  characters_.erase(std::unique(characters_.begin(), characters_.end()), characters_.end());
  // Keeps the kMaxCharacterIds − 1 lowest code points and adds U+FFFD if it is missing, so the
  // list still ends sorted.
  if (characters_.size() > kMaxCharacterIds) {
    // Keep the first ids and make sure the shared replacement has one.
    characters_.resize(kMaxCharacterIds - 1);
    if (!std::binary_search(characters_.begin(), characters_.end(), kReplacement)) {
      characters_.insert(std::lower_bound(characters_.begin(), characters_.end(), kReplacement),
                         kReplacement);
    } else {
      // U+FFFD was among the first ids: the freed slot stays unused.
    }
  }
}

// A character without its own id gets the id of U+FFFD, or 0 when U+FFFD is absent too. The
// CIDToGIDMap leaves id 0 at glyph 0.
std::uint16_t CharacterIds::id(char32_t c) const {
  auto found = std::lower_bound(characters_.begin(), characters_.end(), c);
  if (found == characters_.end() || *found != c) {
    found = std::lower_bound(characters_.begin(), characters_.end(), kReplacement);
    if (found == characters_.end() || *found != kReplacement) return 0;
  }
  return static_cast<std::uint16_t>(found - characters_.begin() + 1);
}

void CharacterIds::append_hex(std::string& out, char32_t c) const { append_hex4(out, id(c)); }

std::string CharacterIds::to_unicode_cmap() const {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // At most 100 entries per block.
  for (std::size_t first = 0; first < characters_.size(); first += 100) {
    const std::size_t end = std::min(characters_.size(), first + 100);
    out += std::to_string(end - first) + " beginbfchar\n";
    for (std::size_t k = first; k < end; ++k) {
      out += '<';
      append_hex4(out, static_cast<unsigned>(k + 1));
      out += "> <";
      append_utf16_hex(out, characters_[k]);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

// Holds one big-endian glyph number per CID from 0 to n. CID 0 stays 0, and id k gets 0x0001
// because its low byte sits at 2k + 1.
std::vector<std::uint8_t> CharacterIds::cid_to_gid_map() const {
  std::vector<std::uint8_t> map(2 * (characters_.size() + 1), 0);
  for (std::size_t k = 1; k <= characters_.size(); ++k) map[2 * k + 1] = 1;
  return map;
}

}  // namespace pdf
