/*
 * Runs the pdf subcommand: parses the command line, loads each image, optionally recognizes its
 * text, and writes one PDF through an atomic file write. parse validates everything before any
 * image is read, returning either Arguments or an exit status through its out parameter. Without
 * --compact each page is an RGB image with its recognized words joined into one text; with
 * --compact each page keeps its own pixel layout, resolution, words and the straightening tilt
 * from recognition. Exit status is 0 on success, 1 on a failure while working, and 2 for a usage
 * error.
 */
#include "cli/pdf_command.hpp"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/language.hpp"
#include "ocr/prepare.hpp"
#include "ocr/recognize.hpp"
#include "ocr/tsv.hpp"
#include "pdf/compact_pdf.hpp"
#include "pdf/searchable_pdf.hpp"
#include "platform/atomic_file.hpp"

#include "cli/load_image.hpp"

namespace cli {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: orvane-ocr pdf IMAGE... -o OUT.pdf [-l LANG] [--no-text]\n"
    "                      [--compact [--appearance KIND] [--resolution DPI]]\n"
    "Writes the images, in order, as the pages of one searchable PDF: each image\n"
    "fitted to an A4 page with its recognized text laid over it, invisible.\n"
    "  -o, --output OUT.pdf   the file to write; an existing file is replaced only\n"
    "                         once the new one is complete\n"
    "  -l, --language LANG    tesseract language such as eng (the default), deu,\n"
    "                         fra, spa or deu+eng\n"
    "  --no-text              leave out recognition: image-only pages\n"
    "  --compact              a small file for sending: JPEG pages (1-bit fax coding\n"
    "                         for text scans) at the image's own size, each word\n"
    "                         laid over its place in the image\n"
    "  --appearance KIND      color, grayscale or text (1-bit); by default taken from\n"
    "                         the image: black and white only is text, grey is\n"
    "                         grayscale, anything else color\n"
    "  --resolution DPI       the scan resolution, which sets the page size; by\n"
    "                         default the image's own, or 300 when it has none\n";

struct Arguments {
  std::vector<std::string> images;
  std::string output;
  std::string language = "eng";
  bool recognize = true;
  bool compact = false;
  std::optional<pdf::Appearance> appearance;
  // 0 means none given; resolution_named never accepts less than 10, so 0 cannot come from the
  // command line.
  std::uint32_t resolution = 0;
};

std::optional<pdf::Appearance> appearance_named(std::string_view name) {
  if (name == "color" || name == "colour") return pdf::Appearance::Color;
  if (name == "grayscale" || name == "greyscale" || name == "gray" || name == "grey") {
    return pdf::Appearance::Grayscale;
  }
  if (name == "text") return pdf::Appearance::Text;
  return std::nullopt;
}

std::optional<std::uint32_t> resolution_named(std::string_view text) {
  std::uint32_t value = 0;
  for (const char c : text) {
    // The check before each digit stops as soon as the value passes 100000, so it never exceeds
    // 1000009 and cannot overflow. Example: "0300" gives 300, while "5" and "" are refused by the
    // range test below.
    if (c < '0' || c > '9' || value > 100000) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (text.empty() || value < 10 || value > 100000) return std::nullopt;
  return value;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "orvane-ocr pdf: %s\n", message.c_str());
  return kExitFailure;
}

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "orvane-ocr pdf: %s\nTry 'orvane-ocr pdf --help'.\n", problem.c_str());
  return kExitUsage;
}

// The parsed command line, or the exit status after printing help or a
// usage error.
std::optional<Arguments> parse(int argc, char** argv, int& status) {
  Arguments args;
  bool have_output = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Help is honoured wherever it appears before "--", even after other arguments, and ends
    // parsing with status 0.
    if (!options_done && (arg == "-h" || arg == "--help")) {
      std::fputs(kUsage, stdout);
      status = 0;
      return std::nullopt;
    }
    // After "--" every argument, even one starting with "-", is an image path.
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done &&
               (arg == "-o" || arg == "--output" || arg == "-l" || arg == "--language" ||
                arg == "--appearance" || arg == "--resolution")) {
      // An option that takes a value consumes the next argument even if it looks like an option:
      // "-o --compact" writes to a file named --compact.
      if (i + 1 >= argc) {
        status = usage_error(std::string(arg) + " needs a value");
        return std::nullopt;
      }
      const std::string_view value = argv[++i];
      // Repeating an option keeps its last value.
      if (arg == "-o" || arg == "--output") {
        args.output = value;
        have_output = true;
      } else if (arg == "--appearance") {
        args.appearance = appearance_named(value);
        if (!args.appearance) {
          status = usage_error("'" + std::string(value) + "' is not color, grayscale or text");
          return std::nullopt;
        }
      } else if (arg == "--resolution") {
        const auto dpi = resolution_named(value);
        if (!dpi) {
          status =
              usage_error("'" + std::string(value) + "' is not a resolution from 10 to 100000");
          return std::nullopt;
        }
        args.resolution = *dpi;
      } else {
        args.language = value;
      }
    } else if (!options_done && arg == "--compact") {
      args.compact = true;
    } else if (!options_done && arg == "--no-text") {
      args.recognize = false;
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      status = usage_error("unknown option " + std::string(arg));
      return std::nullopt;
    } else {
      args.images.emplace_back(arg);
    }
  }
  if (args.images.empty()) {
    status = usage_error("at least one image file is needed");
    return std::nullopt;
  }
  // -o with an empty value counts as missing.
  if (!have_output || args.output.empty()) {
    status = usage_error("-o OUT.pdf is needed");
    return std::nullopt;
  }
  // Checked after the loop, so --compact may come before or after these options.
  if (!args.compact && (args.appearance || args.resolution != 0)) {
    status = usage_error("--appearance and --resolution need --compact");
    return std::nullopt;
  }
  // The language is checked only when recognition runs; with --no-text any value is accepted.
  if (args.recognize && !ocr::is_valid_language(args.language)) {
    status = usage_error("'" + args.language + "' is not a language code");
    return std::nullopt;
  }
  return args;
}

// The page as the scan flow makes it: 8-bit RGBA without premultiplied
// alpha, then RGB with the alpha channel dropped.
pdf::PdfPage page_from(const QImage& image, std::string text) {
  // Each scanline is copied for width × 4 bytes, leaving out any padding at a row's end.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  const auto width = static_cast<std::uint32_t>(rgba.width());
  const auto height = static_cast<std::uint32_t>(rgba.height());
  std::vector<std::uint8_t> packed;
  packed.reserve(std::size_t{width} * height * 4);
  for (int y = 0; y < rgba.height(); ++y) {
    const auto* row = rgba.constScanLine(y);
    packed.insert(packed.end(), row, row + std::size_t{width} * 4);
  }
  return pdf::PdfPage{pdf::rgb_from_rgba(packed, width, height), std::move(text), width, height};
}

// What a compact page keeps of its image: the pixels in the layout its
// appearance needs, rows packed.
struct CompactSource {
  std::vector<std::uint8_t> pixels;
  pdf::PixelLayout layout = pdf::PixelLayout::Rgb;
  pdf::Appearance appearance = pdf::Appearance::Color;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t resolution = 0;
  std::vector<ocr::OcrWord> words;
  double tilt_degrees = 0;
};

// Expects an 8-bit grey image; one byte per pixel is compared, so a single mid grey makes the
// answer false.
bool only_black_and_white(const QImage& gray) {
  for (int y = 0; y < gray.height(); ++y) {
    const auto* row = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x) {
      if (row[x] != 0 && row[x] != 255) return false;
    }
  }
  return true;
}

pdf::Appearance appearance_of(const QImage& image) {
  // The two 1-bit formats count as text without looking at the pixels.
  if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
    return pdf::Appearance::Text;
  }
  // Example: a grey image whose pixels are only 0 and 255 becomes Text, while one with 128
  // anywhere becomes Grayscale.
  if (!image.allGray()) return pdf::Appearance::Color;
  return only_black_and_white(image.convertToFormat(QImage::Format_Grayscale8))
             ? pdf::Appearance::Text
             : pdf::Appearance::Grayscale;
}

// The image's own resolution, unless it is Qt's stand-in for "none" (72 dpi).
std::uint32_t resolution_of(const QImage& image) {
  // Qt keeps dots per metre and 0.0254 metres make an inch. Example: 11811 gives 299.9994, rounded
  // to 300; 2835 gives about 72.01, which falls in the 71.5 to 72.5 band and is read as none, so
  // 300.
  const double dpi = image.dotsPerMeterX() * 0.0254;
  if (dpi < 10 || dpi > 100000 || (dpi > 71.5 && dpi < 72.5)) return 300;
  return static_cast<std::uint32_t>(std::lround(dpi));
}

CompactSource compact_source(const QImage& image, const Arguments& args) {
  CompactSource source;
  // An --appearance value wins; otherwise the image decides.
  source.appearance = args.appearance.value_or(appearance_of(image));
  source.resolution = args.resolution != 0 ? args.resolution : resolution_of(image);
  const bool color = source.appearance == pdf::Appearance::Color;
  // Only colour pages keep three bytes per pixel; grayscale and text pages both become 8-bit grey.
  const QImage converted =
      image.convertToFormat(color ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
  source.layout = color ? pdf::PixelLayout::Rgb : pdf::PixelLayout::Gray;
  source.width = static_cast<std::uint32_t>(converted.width());
  source.height = static_cast<std::uint32_t>(converted.height());
  const std::size_t row_bytes = std::size_t{source.width} * (color ? 3 : 1);
  source.pixels.reserve(row_bytes * source.height);
  // Rows are copied one by one because Qt pads each row to a multiple of four bytes: a 5-pixel RGB
  // row holds 15 bytes but takes 16.
  for (int y = 0; y < converted.height(); ++y) {
    const auto* row = converted.constScanLine(y);
    source.pixels.insert(source.pixels.end(), row, row + row_bytes);
  }
  return source;
}

// The engine reads a straightened grey copy; its words come with the turn it
// made, which the writer undoes.
platform::Result<ocr::OcrResult, ocr::OcrError> recognize_with_tilt(const QImage& image,
                                                                    const std::string& language,
                                                                    double& tilt) {
  if (!ocr::is_valid_language(language)) {
    return platform::err(ocr::ocr_error(ocr::OcrError::Kind::InvalidLanguage));
  }
  auto prepared = ocr::prepare_image(image);
  if (!prepared) return platform::err(prepared.error());
  // A prepared image without a tilt counts as straight, 0 degrees; the tilt is stored even if
  // recognition then fails.
  tilt = prepared.value().tilt_degrees.value_or(0.0);
  return ocr::recognize_prepared(prepared.value().image, language);
}

int run_compact(const Arguments& args) {
  // All images are loaded, converted and recognized before any page is built, so one failing file
  // stops the run with nothing written.
  std::vector<CompactSource> sources;
  sources.reserve(args.images.size());
  for (const auto& path : args.images) {
    auto image = load_image(path);
    if (!image) return fail(image.error());
    CompactSource source = compact_source(image.value(), args);
    if (args.recognize) {
      auto result = recognize_with_tilt(image.value(), args.language, source.tilt_degrees);
      if (!result) return fail(path + ": " + ocr::describe(result.error()));
      source.words = std::move(result.value().words);
    }
    sources.push_back(std::move(source));
  }

  std::vector<pdf::CompactPage> pages;
  pages.reserve(sources.size());
  for (const auto& source : sources) {
    pages.push_back(
        pdf::CompactPage{pdf::PixelView{source.pixels, source.width, source.height, source.layout},
                         source.appearance, source.resolution, source.words, source.tilt_degrees});
  }
  const pdf::DocumentInfo info{pdf::document_title(args.output),
                               static_cast<std::int64_t>(std::time(nullptr)), "Orvane"};
  const auto file = pdf::build_compact_pdf(pages, info);
  // Only the first skipped page is reported, by the input path at its index, and no file is
  // written.
  if (!file.skipped.empty()) {
    const auto& skipped = file.skipped.front();
    return fail(args.images[skipped.index] + ": " + skipped.reason);
  }
  // An existing file at the output path is replaced only when the new one is complete.
  const auto saved = platform::write_file_atomically(args.output, file.bytes);
  if (!saved) return fail(saved.error());
  return 0;
}

}  // namespace

int run_pdf_command(int argc, char** argv) {
  int status = 0;
  const auto args = parse(argc, argv, status);
  if (!args) return status;
  // Compact output takes its own path; the rest builds A4 pages.
  if (args->compact) return run_compact(*args);

  std::vector<pdf::PdfPage> pages;
  pages.reserve(args->images.size());
  for (const auto& path : args->images) {
    auto image = load_image(path);
    if (!image) return fail(image.error());
    std::string text;
    if (args->recognize) {
      auto result = ocr::recognize_image(image.value(), args->language);
      if (!result) return fail(path + ": " + ocr::describe(result.error()));
      // All recognized words become one text for the page.
      text = ocr::join_words(result.value().words);
    }
    pages.push_back(page_from(image.value(), std::move(text)));
    // An empty RGB buffer means the conversion failed, and the run stops at that image.
    if (pages.back().rgb.empty()) return fail(path + ": cannot convert the image to RGB");
  }

  const auto file = pdf::build_searchable_pdf(pages);
  // The page images are released before the write, so only the finished file stays in memory.
  pages.clear();
  const auto saved = platform::write_file_atomically(args->output, file);
  if (!saved) return fail(saved.error());
  return 0;
}

}  // namespace cli
