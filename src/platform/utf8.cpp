/*
 * Validates, decodes and repairs UTF-8. valid_sequence is the single byte-level check.
 * first_invalid scans with it and skips eight ASCII bytes at a time, and decode_utf8_at,
 * is_valid_utf8 and decode_utf8_lossy are built on the two. Trimming, stripping and truncating
 * step through text by the lengths decode_utf8_at reports.
 */
#include "platform/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// U+FFFD encoded as UTF-8.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the sequence starting at `p` when it passes `check`, or 0 when
// the bytes there are not one; `bad` then says how many bytes form the maximal
// invalid subpart.
std::size_t valid_sequence(const unsigned char* p, std::size_t available, std::size_t& bad,
                           Utf8Check check) {
  const unsigned char b0 = p[0];
  // bad starts at 1, so a bad lead byte or an out-of-range first continuation byte covers one
  // byte; each accepted continuation byte extends it.
  bad = 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  const bool strict = check == Utf8Check::Strict;
  if (b0 < 0x80) return 1;
  // C0 and C1 could only begin overlong two-byte forms and are refused even in Shape mode. F5 to
  // FF and stray continuation bytes fall to the final else.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // In strict mode, E0 needs a second byte of A0 or more to rule out overlong forms, and ED
    // stops at 9F to exclude surrogates. F0 needs 90 or more and F4 stops at 8F, which keeps
    // values at or below U+10FFFF.
    if (strict && b0 == 0xE0) low = 0xA0;
    if (strict && b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (strict && b0 == 0xF0) low = 0x90;
    if (strict && b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A sequence cut off by the end counts its valid prefix as bad: E2 82 at the end gives bad =
    // 2, so it gets one replacement.
    if (i >= available) return 0;
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (p[i] < lo || p[i] > hi) return 0;
    bad = i + 1;
  }
  return length;
}

// Reads the eight bytes through memcpy, so alignment does not matter; the caller must have checked
// that eight bytes remain.
bool all_ascii(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// Where the first invalid byte is, or `size` when all of it is valid.
std::size_t first_invalid(const unsigned char* p, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    // The fast path runs only while eight whole bytes remain; the tail is checked byte by byte.
    if (i + 8 <= size && all_ascii(p + i)) {
      i += 8;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t length = valid_sequence(p + i, size - i, bad, Utf8Check::Strict);
    if (length == 0) return i;
    i += length;
  }
  return size;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

CodePoint decode_utf8_at(std::string_view text, std::size_t at, Utf8Check check) {
  // p[0] is read unconditionally, so at must be below text.size().
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  std::size_t bad = 0;
  // bad is ignored here: any malformed sequence reads as one byte.
  if (valid_sequence(p, text.size() - at, bad, check) == 0) return {0xFFFD, 1};
  // Validity is settled, so the lead byte alone picks the length: C3 A9 gives (3 << 6) | 0x29 =
  // U+00E9.
  if (b0 < 0xE0) return {(char32_t{b0 & 0x1Fu} << 6) | (p[1] & 0x3Fu), 2};
  if (b0 < 0xF0) {
    return {(char32_t{b0 & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu), 3};
  }
  return {(char32_t{b0 & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
              (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu),
          4};
}

bool is_valid_utf8(std::string_view text) {
  return first_invalid(reinterpret_cast<const unsigned char*>(text.data()), text.size()) ==
         text.size();
}

// Taking the bytes by value lets valid input be returned as it is.
std::string decode_utf8_lossy(std::string bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = first_invalid(p, size);
  if (i == size) return bytes;
  std::string out;
  // Only a hint: each replacement turns as few as one byte into three.
  out.reserve(size + size / 8);
  out.append(bytes, 0, i);
  while (i < size) {
    std::size_t bad = 0;
    const std::size_t length = valid_sequence(p + i, size - i, bad, Utf8Check::Strict);
    if (length == 0) {
      out += kReplacement;
      // One replacement covers the whole invalid subpart: E2 82 41 becomes U+FFFD followed by A.
      i += bad;
      continue;
    }
    // A valid sequence starts a run that is copied in one append, up to the next invalid byte.
    const std::size_t run_end = i + first_invalid(p + i, size - i);
    out.append(bytes, i, run_end - i);
    i = run_end;
  }
  return out;
}

bool is_unicode_white_space(char32_t c) {
  // Below U+0085 only tab to carriage return and space count.
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const CodePoint c = decode_utf8_at(text, begin);
    if (!is_unicode_white_space(c.value)) break;
    begin += c.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && is_continuation(text[start])) --start;
    if (!is_unicode_white_space(decode_utf8_at(text, start).value)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string strip_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const CodePoint c = decode_utf8_at(text, i);
    // C0 controls, DEL and C1 controls. A malformed byte reads as U+FFFD and is copied through
    // unchanged.
    const bool control = c.value < 0x20 || (c.value >= 0x7F && c.value <= 0x9F);
    if (!control || c.value == '\t' || c.value == '\n') out.append(text, i, c.length);
    i += c.length;
  }
  return out;
}

std::string_view first_characters(std::string_view text, std::size_t count, Utf8Check check) {
  std::size_t i = 0;
  // Each malformed byte counts as one character, and a count past the end returns the whole text.
  for (std::size_t seen = 0; seen < count && i < text.size(); ++seen) {
    i += decode_utf8_at(text, i, check).length;
  }
  return text.substr(0, i);
}

}  // namespace platform
