#include "pdf/glyphless_font.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace pdf {
namespace {

constexpr int kGlyphCount = 2;
constexpr int kAscent = 1000;
constexpr int kDescent = 0;

class Writer {
 public:
  void u8(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint32_t v) {
    u8(v >> 8);
    u8(v);
  }
  void i16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void u32(std::uint32_t v) {
    u16(v >> 16);
    u16(v);
  }
  void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

std::uint32_t checksum(const std::vector<std::uint8_t>& data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | (i + k < data.size() ? data[i + k] : 0u);
    }
    sum += word;
  }
  return sum;
}

std::vector<std::uint8_t> head_table() {
  Writer w;
  w.u32(0x00010000);  // version
  w.u32(0x00010000);  // font revision
  w.u32(0);           // checksum adjustment, filled in last
  w.u32(0x5F0F3CF5);  // magic
  w.u16(0x000B);      // flags: baseline at 0, integer scaling
  w.u16(kGlyphlessUnitsPerEm);
  w.zeros(16);  // created and modified: unknown
  w.i16(0);     // bounding box of all glyphs
  w.i16(kDescent);
  w.i16(kGlyphlessAdvance);
  w.i16(kAscent);
  w.u16(0);  // mac style
  w.u16(3);  // smallest readable size
  w.i16(2);  // font direction hint
  w.i16(0);  // short loca offsets
  w.i16(0);  // glyph data format
  return w.take();
}

std::vector<std::uint8_t> hhea_table() {
  Writer w;
  w.u32(0x00010000);
  w.i16(kAscent);
  w.i16(kDescent);
  w.i16(0);  // line gap
  w.u16(kGlyphlessAdvance);
  w.i16(0);  // min left side bearing
  w.i16(0);  // min right side bearing
  w.i16(kGlyphlessAdvance);
  w.i16(1);  // caret slope rise
  w.i16(0);  // caret slope run
  w.i16(0);  // caret offset
  w.zeros(8);
  w.i16(0);  // metric data format
  w.u16(1);  // one advance shared by every glyph
  return w.take();
}

std::vector<std::uint8_t> maxp_table() {
  Writer w;
  w.u32(0x00010000);
  w.u16(kGlyphCount);
  w.u16(0);  // max points
  w.u16(0);  // max contours
  w.u16(0);  // max composite points
  w.u16(0);  // max composite contours
  w.u16(2);  // max zones
  w.u16(0);  // max twilight points
  w.u16(0);  // max storage
  w.u16(0);  // max function defs
  w.u16(0);  // max instruction defs
  w.u16(0);  // max stack elements
  w.u16(0);  // max size of instructions
  w.u16(0);  // max component elements
  w.u16(0);  // max component depth
  return w.take();
}

std::vector<std::uint8_t> hmtx_table() {
  Writer w;
  w.u16(kGlyphlessAdvance);
  w.i16(0);
  w.i16(0);  // left side bearing of glyph 1
  return w.take();
}

std::vector<std::uint8_t> loca_table() {
  Writer w;
  for (int i = 0; i <= kGlyphCount; ++i) w.u16(0);  // every glyph is empty
  return w.take();
}

// One segment that maps nothing but the required end marker: the PDF reaches
// glyphs by number, never through this table.
std::vector<std::uint8_t> cmap_table() {
  Writer w;
  w.u16(0);
  w.u16(1);
  w.u16(3);   // Windows
  w.u16(1);   // Unicode BMP
  w.u32(12);  // subtable offset
  w.u16(4);   // format 4
  w.u16(32);  // length
  w.u16(0);   // language
  w.u16(4);   // segment count x 2
  w.u16(4);   // search range
  w.u16(1);   // entry selector
  w.u16(0);   // range shift
  w.u16(0x0020);
  w.u16(0xFFFF);  // end codes
  w.u16(0);       // reserved pad
  w.u16(0x0020);
  w.u16(0xFFFF);  // start codes
  w.i16(-0x001F);
  w.i16(1);  // deltas: U+0020 to glyph 1
  w.u16(0);
  w.u16(0);  // range offsets
  return w.take();
}

std::vector<std::uint8_t> name_table() {
  constexpr std::string_view kName = "OrvaneGlyphless";
  const std::array<std::pair<int, std::string_view>, 4> records{
      {{1, kName}, {2, "Regular"}, {4, kName}, {6, kName}}};
  Writer w;
  w.u16(0);
  w.u16(records.size());
  w.u16(6 + 12 * records.size());
  std::size_t offset = 0;
  for (const auto& [id, text] : records) {
    w.u16(3);
    w.u16(1);
    w.u16(0x0409);
    w.u16(id);
    w.u16(text.size() * 2);
    w.u16(offset);
    offset += text.size() * 2;
  }
  for (const auto& [id, text] : records) {
    for (const char c : text) w.u16(static_cast<unsigned char>(c));
  }
  return w.take();
}

std::vector<std::uint8_t> os2_table() {
  Writer w;
  w.u16(3);  // version
  w.i16(kGlyphlessAdvance);
  w.u16(400);                             // weight
  w.u16(5);                               // width class
  w.u16(0);                               // embedding: installable
  for (int i = 0; i < 10; ++i) w.i16(0);  // sub- and superscript, strikeout metrics
  w.i16(0);                               // family class
  w.zeros(10);                            // panose
  w.zeros(16);                            // Unicode ranges
  w.u32(0x4F52564E);                      // vendor "ORVN"
  w.u16(0x0040);                          // regular
  w.u16(0x0020);                          // first character
  w.u16(0xFFFF);                          // last character
  w.i16(kAscent);
  w.i16(kDescent);
  w.i16(0);  // line gap
  w.u16(kAscent);
  w.u16(-kDescent);
  w.zeros(8);  // code page ranges
  w.i16(0);    // x height
  w.i16(0);    // cap height
  w.u16(0);    // default character
  w.u16(0x20);
  w.u16(1);  // max context
  return w.take();
}

std::vector<std::uint8_t> post_table() {
  Writer w;
  w.u32(0x00030000);  // no glyph names
  w.zeros(28);
  return w.take();
}

std::vector<std::uint8_t> build_font() {
  // Tables in tag order, as the table directory requires.
  std::array<std::pair<std::string_view, std::vector<std::uint8_t>>, 10> tables{{
      {"OS/2", os2_table()},
      {"cmap", cmap_table()},
      {"glyf", {}},
      {"head", head_table()},
      {"hhea", hhea_table()},
      {"hmtx", hmtx_table()},
      {"loca", loca_table()},
      {"maxp", maxp_table()},
      {"name", name_table()},
      {"post", post_table()},
  }};
  Writer w;
  w.u32(0x00010000);
  w.u16(tables.size());
  w.u16(128);  // search range: 8 tables x 16
  w.u16(3);
  w.u16(tables.size() * 16 - 128);
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t head_offset = 0;
  for (const auto& [tag, data] : tables) {
    for (const char c : tag) w.u8(static_cast<unsigned char>(c));
    w.u32(checksum(data));
    w.u32(offset);
    w.u32(data.size());
    if (tag == "head") head_offset = offset;
    offset += (data.size() + 3) / 4 * 4;
  }
  std::vector<std::uint8_t> font = w.take();
  for (const auto& [tag, data] : tables) {
    font.insert(font.end(), data.begin(), data.end());
    font.resize((font.size() + 3) / 4 * 4, 0);
  }
  const std::uint32_t adjustment = 0xB1B0AFBAu - checksum(font);
  for (int k = 0; k < 4; ++k) {
    font[head_offset + 8 + k] = static_cast<std::uint8_t>(adjustment >> (24 - 8 * k));
  }
  return font;
}

}  // namespace

const std::vector<std::uint8_t>& glyphless_font() {
  static const std::vector<std::uint8_t> font = build_font();
  return font;
}

}  // namespace pdf
