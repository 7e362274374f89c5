#pragma once
// A TrueType font whose glyphs draw nothing: the invisible text layer needs a
// font program that every viewer can load, but no glyph shapes. Glyph 1 is the
// only glyph in use; it advances by half an em.

#include <cstdint>
#include <vector>

namespace pdf {

inline constexpr int kGlyphlessUnitsPerEm = 1000;
inline constexpr int kGlyphlessAdvance = 500;

// The font file; always the same bytes.
const std::vector<std::uint8_t>& glyphless_font();

}  // namespace pdf
