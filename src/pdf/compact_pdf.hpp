#pragma once
// The compact searchable PDF: a second writer beside build_searchable_pdf for
// files that have to travel. Colour and grey pages are stored as JPEG, "Text"
// pages as 1-bit CCITT Group 4, each page at its scanned size, and every
// recognized word lies invisibly over its own place in the image, so that a
// viewer selects text where it appears and pdftotext returns the lines. The
// text layer uses an embedded font without glyph shapes and a ToUnicode map,
// so any Unicode text survives copy and search.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/ocr_word.hpp"
#include "pdf/page_image.hpp"

namespace pdf {

// The scan's appearance: how the page image is stored.
enum class Appearance { Color, Grayscale, Text };

struct CompactPage {
  // Borrowed for the length of the call.
  PixelView image;
  Appearance appearance = Appearance::Color;
  // Scan resolution; the page gets the image's physical size. 0 when unknown:
  // the image is then fitted to an A4 page.
  std::uint32_t resolution_dpi = 0;
  // The words in reading order, boxes in pixels of the image the engine read.
  // Consecutive words with the same page, block, paragraph and line numbers
  // form one line.
  std::vector<ocr::OcrWord> words;
  // The turn the engine's preparation gave the page before reading it
  // (PreparedImage::tilt_degrees, 0 when none): word boxes are turned back by
  // it onto the image as stored.
  double tilt_degrees = 0;
};

struct DocumentInfo {
  std::string title;               // UTF-8, usually document_title(path)
  std::int64_t creation_time = 0;  // seconds since 1970-01-01 UTC
  std::string producer = "Orvane";
};

// Chosen on the noisy colour page of bench/pdf (figures in bench/README.md):
// at quality 20 to 40 with 4:2:0 chroma the engine still reads every word it
// reads on the lossless page; 25 is the highest step that keeps the file
// under half of ocrmypdf's.
inline constexpr int kCompactJpegQuality = 25;
inline constexpr bool kCompactChromaSubsampling = true;

struct SkippedPage {
  std::size_t index = 0;  // position in the input
  std::string reason;     // an English sentence fragment, for logs and the command line

  friend bool operator==(const SkippedPage&, const SkippedPage&) = default;
};

struct CompactPdf {
  std::vector<std::uint8_t> bytes;  // always a complete file
  std::vector<SkippedPage> skipped;
};

// Pages are encoded on `threads` threads (0: the default count); the bytes do
// not depend on it. A page with a zero side, a pixel buffer that does not
// match its size or an image its encoder refuses is left out and listed in
// `skipped`; the file stays complete. Words whose box lies outside the image
// are dropped; the rest are clipped to it.
CompactPdf build_compact_pdf(std::span<const CompactPage> pages, const DocumentInfo& info,
                             unsigned threads = 0);

// The file name without folders and extension, the usual document title.
std::string document_title(std::string_view path);

}  // namespace pdf
