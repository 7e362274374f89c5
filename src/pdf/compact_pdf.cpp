/*
 * Builds a complete PDF in memory from scanned pages. Each page becomes an image object, a
 * deflated content stream that draws the image over the page and then writes the recognized words
 * invisibly, and a page object. A shared glyphless font, built from every character in the
 * document, takes objects 1 to 6, and the page tree takes 7. Pages are encoded in parallel, then
 * objects are numbered by position and serialized with a cross-reference table and an identifier
 * hashed from their bytes.
 */
#include "pdf/compact_pdf.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>

#include "pdf/glyphless_font.hpp"
#include "pdf/page_compression.hpp"
#include "pdf/text_layer.hpp"
#include "pdf/zlib_compress.hpp"

namespace pdf {
namespace {

constexpr std::string_view kHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

// Page sides stay within what every reader accepts.
constexpr double kLargestSide = 14400;
constexpr double kSmallestSide = 3;
constexpr double kA4Width = 595;
constexpr double kA4Height = 842;

// Fixed object numbers: the font objects and the page tree come first, the
// document information and the catalog last.
constexpr std::size_t kFontObject = 1;
constexpr std::size_t kCidFontObject = 2;
constexpr std::size_t kDescriptorObject = 3;
constexpr std::size_t kFontFileObject = 4;
constexpr std::size_t kToUnicodeObject = 5;
constexpr std::size_t kCidToGidObject = 6;
// Each number must match the order in which font_objects and then the page-tree placeholder are
// pushed, because write_file numbers objects by position from 1.
constexpr std::size_t kPagesObject = 7;

// One indirect object without its framing: write_file wraps head, stream bytes and tail in "n 0
// obj" and "endobj". Plain objects leave data and tail empty.
struct Object {
  std::string head;
  std::vector<std::uint8_t> data;
  std::string tail;
};

Object plain_object(std::string body) { return Object{std::move(body), {}, {}}; }

// The /Length counts the stream bytes exactly as stored, so the caller's entries go after it and
// must start with a space.
Object stream_object(std::string_view entries, std::vector<std::uint8_t> data) {
  std::string head = "<< /Length " + std::to_string(data.size());
  head += entries;
  head += " >>\nstream\n";
  return Object{std::move(head), std::move(data), "\nendstream"};
}

// Compresses the bytes with zlib and declares FlateDecode, so /Length is the compressed size.
Object deflated_object(std::string_view entries, std::span<const std::uint8_t> data) {
  return stream_object(std::string(" /Filter /FlateDecode") + std::string(entries),
                       compress_zlib(data));
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string reference(std::size_t object) { return std::to_string(object) + " 0 R"; }

// At most three decimals, no exponent, no trailing zeros: page content stays
// short and reads the same everywhere.
std::string number(double value) {
  if (!std::isfinite(value)) return "0";
  const double rounded = std::round(value * 1000) / 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", rounded == 0 ? 0.0 : rounded);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

struct Geometry {
  double scale = 1;  // points per pixel
  double width = 0;  // page size in points
  double height = 0;
};

Geometry page_geometry(const CompactPage& page) {
  const double w = page.image.width;
  const double h = page.image.height;
  double scale =
      page.resolution_dpi > 0 ? 72.0 / page.resolution_dpi : std::min(kA4Width / w, kA4Height / h);
  scale = std::max(scale, kSmallestSide / std::min(w, h));
  scale = std::min(scale, kLargestSide / std::max(w, h));
  return Geometry{scale, w * scale, h * scale};
}

// A word of a line, its box in pixels of the engine's image, clipped.
struct PlacedWord {
  std::u32string characters;
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

using Line = std::vector<PlacedWord>;

bool same_line(const ocr::OcrWord& a, const ocr::OcrWord& b) {
  return a.page_num == b.page_num && a.block_num == b.block_num && a.par_num == b.par_num &&
         a.line_num == b.line_num;
}

// Groups a page's words into lines of clipped boxes. In a 100-pixel-wide image, a word at left 90
// with width 20 keeps 90 to 100. A word at left 120 becomes 100 to 100 and is dropped, as is any
// word left with no characters.
std::vector<Line> page_lines(const CompactPage& page) {
  std::vector<Line> lines;
  const double w = page.image.width;
  const double h = page.image.height;
  const ocr::OcrWord* previous = nullptr;
  for (const auto& word : page.words) {
    const bool new_line = previous == nullptr || !same_line(*previous, word);
    previous = &word;
    PlacedWord placed;
    placed.characters = text_characters(word.text);
    placed.left = std::min<double>(word.left, w);
    placed.top = std::min<double>(word.top, h);
    // Summed in double so that left plus width cannot wrap.
    placed.right = std::min(static_cast<double>(word.left) + word.width, w);
    placed.bottom = std::min(static_cast<double>(word.top) + word.height, h);
    // Spaces inside a word would split it for a reader; keep them out.
    std::erase(placed.characters, U' ');
    if (placed.characters.empty() || placed.right <= placed.left || placed.bottom <= placed.top) {
      continue;
    }
    if (new_line || lines.empty()) lines.emplace_back();
    lines.back().push_back(std::move(placed));
  }
  std::erase_if(lines, [](const Line& line) { return line.empty(); });
  return lines;
}

// Every character any page will write, with a space first because text_content puts one between
// the words of a line. CharacterIds needs all of them before any page is encoded.
std::u32string document_characters(std::span<const CompactPage> pages) {
  std::u32string all = U" ";
  for (const auto& page : pages) {
    for (const auto& word : page.words) all += text_characters(word.text);
  }
  return all;
}

// The invisible words of a page, each over its own box: font size the box
// height, baseline the box bottom (the font's ascent is a whole em and its
// descent none), stretched to the box width, and followed by a space unless
// it ends its line. On a page the engine read straightened, each box is moved
// back to where its centre lies on the stored image but stays level: readers
// split turned text into pieces, and a word is short enough that the turn
// shifts its ends by a pixel or two.
std::string text_content(const CompactPage& page, const Geometry& geometry,
                         const CharacterIds& ids) {
  const auto lines = page_lines(page);
  if (lines.empty()) return {};
  const double radians = page.tilt_degrees * std::numbers::pi / 180.0;
  // A non-finite tilt counts as no turn.
  const double sine = std::isfinite(radians) ? std::sin(radians) : 0.0;
  const double cosine = std::isfinite(radians) ? std::cos(radians) : 1.0;
  const double cx = (page.image.width - 1.0) / 2.0;
  const double cy = (page.image.height - 1.0) / 2.0;
  const double s = geometry.scale;

  // Render mode 3 draws nothing, so the text is invisible but selectable. Font size 1 lets each Tm
  // matrix carry the real size.
  std::string out = "BT 3 Tr /F1 1 Tf\n";
  for (const auto& line : lines) {
    for (std::size_t k = 0; k < line.size(); ++k) {
      const auto& word = line[k];
      const double width = word.right - word.left;
      const double height = word.bottom - word.top;
      // The box centre relative to the image centre is turned by the tilt to cx + cos·dx + sin·dy,
      // cy − sin·dx + cos·dy, and the unturned box is set around that point. At tilt 0 this gives
      // left = word.left and bottom = word.bottom.
      const double dx = (word.left + word.right) / 2 - cx;
      const double dy = (word.top + word.bottom) / 2 - cy;
      const double left = cx + cosine * dx + sine * dy - width / 2;
      const double bottom = cy - sine * dx + cosine * dy + height / 2;
      // The word's width in ems at font size 1, not counting the space after it.
      const double advance =
          static_cast<double>(word.characters.size()) * kGlyphlessAdvance / kGlyphlessUnitsPerEm;
      // Stretches the glyphs to the box width and sets the size to the box height, in points.
      // Because PDF y grows upward, the baseline sits at page height minus the scaled bottom: 842
      // − 100 × 0.24 = 818.
      out += number(width * s / advance) + " 0 0 " + number(height * s) + ' ' + number(left * s) +
             ' ' + number(geometry.height - bottom * s) + " Tm <";
      for (const char32_t c : word.characters) ids.append_hex(out, c);
      // A space goes only between the words of a line, so copied text keeps its word gaps.
      if (k + 1 < line.size()) ids.append_hex(out, U' ');
      out += "> Tj\n";
    }
  }
  out += "ET\n";
  return out;
}

// What the parallel step makes of one page.
struct EncodedPage {
  std::optional<std::string> failure;
  std::vector<std::uint8_t> image;
  std::string image_entries;
  std::string content;
  Geometry geometry;
};

// Catches pages that encode_page must not encode: a zero side, or a buffer whose size is not width
// × height × channels.
std::optional<std::string> page_problem(const CompactPage& page) {
  if (page.image.width == 0 || page.image.height == 0) return "the page has no pixels";
  const std::uint64_t pixels = std::uint64_t{page.image.width} * page.image.height;
  // Bounding the pixel count first keeps the product with the channel count from wrapping for up
  // to four channels.
  if (pixels > std::numeric_limits<std::uint64_t>::max() / 4 ||
      page.image.pixels.size() != pixels * channels(page.image.layout)) {
    return "the pixel buffer does not match the image size";
  }
  return std::nullopt;
}

EncodedPage encode_page(const CompactPage& page, const CharacterIds& ids) {
  EncodedPage out;
  if (auto problem = page_problem(page)) {
    out.failure = std::move(problem);
    return out;
  }
  const std::string size = " /Width " + std::to_string(page.image.width) + " /Height " +
                           std::to_string(page.image.height);
  platform::Result<std::vector<std::uint8_t>> image = std::vector<std::uint8_t>{};
  if (page.appearance == Appearance::Text) {
    // Text pages become 1-bit CCITT images. K -1 declares pure Group 4 coding, and BlackIs1 false
    // means 0 bits are black.
    image = encode_group4(page.image);
    out.image_entries = " /Type /XObject /Subtype /Image" + size +
                        " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                        "/DecodeParms << /K -1 /Columns " +
                        std::to_string(page.image.width) + " /Rows " +
                        std::to_string(page.image.height) + " /BlackIs1 false >>";
  } else {
    // A grey source stays grey even when the page asks for colour, and a Grayscale page drops
    // colour from a colour source.
    const bool gray =
        page.appearance == Appearance::Grayscale || page.image.layout == PixelLayout::Gray;
    image =
        encode_jpeg(page.image, JpegSettings{kCompactJpegQuality, kCompactChromaSubsampling, gray});
    out.image_entries = " /Type /XObject /Subtype /Image" + size + " /ColorSpace " +
                        (gray ? "/DeviceGray" : "/DeviceRGB") +
                        " /BitsPerComponent 8 /Filter /DCTDecode";
  }
  if (!image) {
    out.failure = image.error();
    return out;
  }
  out.image = std::move(image.value());
  out.geometry = page_geometry(page);
  out.content = "q " + number(out.geometry.width) + " 0 0 " + number(out.geometry.height) +
                " 0 0 cm /Im0 Do Q\n" + text_content(page, out.geometry, ids);
  return out;
}

// Each result is stored at its page's index, so the output depends neither on the thread count nor
// on which thread took which page.
std::vector<EncodedPage> encode_pages(std::span<const CompactPage> pages, const CharacterIds& ids,
                                      unsigned threads) {
  std::vector<EncodedPage> results(pages.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&]() noexcept {
    // Each fetch_add hands out a distinct index, so no two threads write the same result and no
    // page is done twice.
    for (std::size_t k = next.fetch_add(1); k < pages.size(); k = next.fetch_add(1)) {
      // An exception marks only that page as skipped; the lambda is noexcept, so nothing may
      // escape a thread.
      try {
        results[k] = encode_page(pages[k], ids);
      } catch (...) {
        results[k] = EncodedPage{};
        results[k].failure = "there was not enough memory to encode the page";
      }
    }
  };
  if (threads == 0) threads = default_compression_threads();
  // The calling thread works too, so one thread fewer is started: 8 threads for 3 pages start 2
  // helpers.
  const std::size_t helpers = pages.empty() ? 0 : std::min<std::size_t>(threads, pages.size()) - 1;
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      pool.emplace_back(work);
    } catch (...) {
      break;
    }
  }
  work();
  for (auto& thread : pool) thread.join();
  return results;
}

// A PDF text string that holds any Unicode: UTF-16BE with its byte order mark.
std::string text_string(std::string_view utf8) {
  // Characters above U+FFFF become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, giving D800 +
  // 0x3D = D83D and DC00 + 0x200 = DE00.
  std::string out = "<FEFF";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto hex4 = [&](unsigned v) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(v >> shift) & 0xF];
  };
  for (const char32_t c : text_characters(utf8)) {
    if (c >= 0x10000) {
      hex4(0xD800 + ((c - 0x10000) >> 10));
      hex4(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      hex4(c);
    }
  }
  return out + ">";
}

std::string pdf_date(std::int64_t seconds) {
  using namespace std::chrono;
  // Times before 1970 become the epoch, so 0 prints as (D:19700101000000Z).
  const sys_seconds time{std::chrono::seconds{std::clamp<std::int64_t>(seconds, 0, 253402300799)}};
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[32];
  std::snprintf(
      text, sizeof text, "(D:%04d%02u%02u%02ld%02ld%02ldZ)", int{date.year()},
      unsigned{date.month()}, unsigned{date.day()}, static_cast<long>(clock.hours().count()),
      static_cast<long>(clock.minutes().count()), static_cast<long>(clock.seconds().count()));
  return text;
}

void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Two FNV-1a sums over the objects: the file's identifier depends only on
// its content.
std::string file_identifier(const std::vector<Object>& objects) {
  // Two hashes with different starting values, the second also adding 1 per byte, give 32 hex
  // digits. Equal objects always give the same identifier.
  std::uint64_t a = 0xcbf29ce484222325ull;
  std::uint64_t b = 0x84222325cbf29ce4ull;
  const auto feed = [&](std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      a = (a ^ byte) * 0x100000001b3ull;
      b = (b ^ byte) * 0x100000001b3ull + 1;
    }
  };
  for (const auto& object : objects) {
    feed(bytes_of(object.head));
    feed(object.data);
    feed(bytes_of(object.tail));
  }
  char text[40];
  std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return text;
}

std::vector<std::uint8_t> write_file(const std::vector<Object>& objects, std::size_t info) {
  // A capacity estimate: 20 bytes per cross-reference entry, including the free one, about 40 per
  // object for its framing, and 300 for the trailer.
  std::size_t total = kHeader.size() + 300 + 20 * (objects.size() + 1);
  for (const auto& object : objects) {
    total += object.head.size() + object.data.size() + object.tail.size() + 40;
  }
  std::vector<std::uint8_t> out;
  out.reserve(total);
  append(out, kHeader);
  std::vector<std::size_t> offsets;
  for (std::size_t n = 1; n <= objects.size(); ++n) {
    const Object& object = objects[n - 1];
    offsets.push_back(out.size());
    append(out, std::to_string(n) + " 0 obj\n");
    append(out, object.head);
    out.insert(out.end(), object.data.begin(), object.data.end());
    append(out, object.tail);
    append(out, "\nendobj\n");
  }
  const std::size_t xref = out.size();
  const std::size_t size = objects.size() + 1;
  // Entry 0 heads the free list, and /Size counts it, hence objects.size() + 1.
  append(out, "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n");
  for (const std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    append(out, entry);
  }
  const std::string id = "<" + file_identifier(objects) + ">";
  // The catalog is taken to be the last object, so build_compact_pdf must push it last.
  append(out, "trailer\n<< /Size " + std::to_string(size) + " /Root " + reference(objects.size()) +
                  " /Info " + reference(info) + " /ID [" + id + " " + id + "] >>\nstartxref\n" +
                  std::to_string(xref) + "\n%%EOF\n");
  return out;
}

// Pushes the six font objects in the order kFontObject to kCidToGidObject; the first three refer
// to the rest by those numbers.
std::vector<Object> font_objects(const CharacterIds& ids) {
  std::vector<Object> objects;
  objects.push_back(plain_object(
      "<< /Type /Font /Subtype /Type0 /BaseFont /OrvaneGlyphless /Encoding /Identity-H "
      "/DescendantFonts [" +
      reference(kCidFontObject) + "] /ToUnicode " + reference(kToUnicodeObject) + " >>"));
  objects.push_back(plain_object(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /OrvaneGlyphless /CIDSystemInfo << "
      "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
      reference(kDescriptorObject) + " /DW " + std::to_string(kGlyphlessAdvance) +
      " /CIDToGIDMap " + reference(kCidToGidObject) + " >>"));
  objects.push_back(
      plain_object("<< /Type /FontDescriptor /FontName /OrvaneGlyphless /Flags 4 /FontBBox [0 0 " +
                   std::to_string(kGlyphlessAdvance) +
                   " 1000] /ItalicAngle 0 /Ascent 1000 /Descent -1 "
                   "/CapHeight 1000 /StemV 80 /FontFile2 " +
                   reference(kFontFileObject) + " >>"));
  const auto& font = glyphless_font();
  objects.push_back(deflated_object(" /Length1 " + std::to_string(font.size()), font));
  objects.push_back(deflated_object("", bytes_of(ids.to_unicode_cmap())));
  objects.push_back(deflated_object("", ids.cid_to_gid_map()));
  return objects;
}

}  // namespace

CompactPdf build_compact_pdf(std::span<const CompactPage> pages, const DocumentInfo& info,
                             unsigned threads) {
  // Built from every page's words before encoding and only read afterwards, so all encoding
  // threads share it.
  const CharacterIds ids(document_characters(pages));
  auto encoded = encode_pages(pages, ids, threads);

  CompactPdf result;
  std::vector<Object> objects = font_objects(ids);
  objects.push_back(plain_object({}));  // the page tree, filled in below
  std::string kids;
  std::size_t count = 0;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    EncodedPage& page = encoded[i];
    // A skipped page takes no object numbers and is left out of /Kids and /Count.
    if (page.failure) {
      result.skipped.push_back(SkippedPage{i, *page.failure});
      continue;
    }
    // Image, content and page objects get consecutive numbers: for the first kept page
    // objects.size() is 7, so they are 8, 9 and 10.
    const std::size_t image = objects.size() + 1;
    objects.push_back(stream_object(page.image_entries, std::move(page.image)));
    objects.push_back(deflated_object("", bytes_of(page.content)));
    objects.push_back(plain_object(
        "<< /Type /Page /Parent " + reference(kPagesObject) + " /MediaBox [0 0 " +
        number(page.geometry.width) + " " + number(page.geometry.height) +
        "] /Resources << /Font << /F1 " + reference(kFontObject) + " >> /XObject << /Im0 " +
        reference(image) + " >> >> /Contents " + reference(image + 1) + " >>"));
    if (!kids.empty()) kids += ' ';
    kids += reference(image + 2);
    ++count;
  }
  objects[kPagesObject - 1].head =
      "<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids + "] >>";

  // The info object follows the pages, and the catalog after it is the last object.
  const std::size_t info_object = objects.size() + 1;
  objects.push_back(plain_object("<< /Title " + text_string(info.title) + " /Producer " +
                                 text_string(info.producer) + " /CreationDate " +
                                 pdf_date(info.creation_time) + " >>"));
  objects.push_back(plain_object("<< /Type /Catalog /Pages " + reference(kPagesObject) + " >>"));
  result.bytes = write_file(objects, info_object);
  return result;
}

// Splits only on '/': "/scans/letter.tiff" gives "letter", "a.b.c" gives "a.b", and a name with
// only a leading dot, such as ".notes", is kept whole.
std::string document_title(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace pdf
