/*
 * Runs the tesseract command-line program on an image file and turns its output into an OcrResult.
 * tesseract_command builds the program name, arguments and environment. run_prepared_with_limits
 * runs it under output and time caps, and classify maps a failure to start or finish into an
 * OcrError. A normal exit with code 0 hands standard output to parse_tsv, while a non-zero exit
 * reports the engine's own standard error, cleaned and shortened.
 */
#include "ocr/tesseract.hpp"

#include <cerrno>

#include "ocr/language.hpp"
#include "ocr/tsv.hpp"
#include "platform/utf8.hpp"

namespace ocr {

// A value for EngineOptions::limits: the output and diagnostics caps and a two-minute deadline.
platform::CommandLimits production_limits() {
  return {kMaxOutputBytes, kMaxDiagnosticsBytes, std::chrono::seconds(120)};
}

platform::PreparedCommand tesseract_command(const std::string& image_path,
                                            std::string_view language,
                                            const EngineOptions& options) {
  platform::PreparedCommand command;
  command.program = "tesseract";
  // "stdout" as the output base sends the result to standard output, and "tsv" selects the
  // tab-separated word table that parse_tsv reads.
  command.arguments = {image_path, "stdout", "-l", std::string(language), "tsv"};
  // OpenMP spreads one page over every core and oversubscribes small
  // machines: a single thread is several times faster there.
  command.environment_defaults = {{"OMP_THREAD_LIMIT", "1"}};
  command.search_path = options.search_path;
  return command;
}

// Replaces invalid UTF-8, trims, removes control characters and keeps at most
// kMaxEngineMessageCharacters characters, so a noisy log cannot flood the error.
std::string engine_message(std::string standard_error) {
  const std::string decoded = platform::decode_utf8_lossy(std::move(standard_error));
  const std::string cleaned = platform::strip_controls(platform::trim_whitespace(decoded));
  return std::string(platform::first_characters(cleaned, kMaxEngineMessageCharacters));
}

OcrError classify(const platform::CommandFailure& failure) {
  using Kind = platform::CommandFailure::Kind;
  switch (failure.kind) {
    case Kind::StartFailed:
      // ENOENT at start means the program was not found on the search path.
      if (failure.error_number == ENOENT) return ocr_error(OcrError::Kind::NotInstalled);
      return ocr_error(OcrError::Kind::Io, failure.message);
    case Kind::CapExceeded:
      return ocr_error(OcrError::Kind::Engine, failure.stream == platform::OutputStream::Stdout
                                                   ? kOutputOverLimit
                                                   : kDiagnosticsOverLimit);
    case Kind::TimedOut:
      return ocr_error(OcrError::Kind::Engine, kEngineTimedOut);
    case Kind::Other:
      break;
  }
  return ocr_error(OcrError::Kind::Engine, kEngineProcessFailed);
}

platform::Result<OcrResult, OcrError> run_tesseract(const std::string& image_path,
                                                    std::string_view language,
                                                    const EngineOptions& options) {
  if (!is_valid_language(language))
    return platform::err(ocr_error(OcrError::Kind::InvalidLanguage));
  auto outcome = platform::run_prepared_with_limits(
      tesseract_command(image_path, language, options), options.limits);
  // A failure to start, a cap that was hit or a timeout arrives here as an error rather than as an
  // exit status.
  if (!outcome) return platform::err(classify(outcome.error()));
  auto& output = outcome.value();
  if (!output.status.exited) {
    // Killed by a signal: there is no exit status, and whatever reached
    // standard error before the crash is rarely the reason.
    return platform::err(ocr_error(OcrError::Kind::Engine, kEngineProcessFailed));
  }
  if (output.status.code != 0) {
    return platform::err(
        ocr_error(OcrError::Kind::Engine, engine_message(std::move(output.stderr_bytes))));
  }
  // Invalid UTF-8 in the table is replaced rather than rejected.
  const std::string text = platform::decode_utf8_lossy(std::move(output.stdout_bytes));
  return parse_tsv(text, language);
}

}  // namespace ocr
