#pragma once
// The print and scan service as the application uses it. Every call may
// block and is made from a worker thread only (except progress_percent).
// Implementations: the real one (CUPS, SANE, DNS-SD) and an in-memory one
// for tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/events.hpp"
#include "devices/records.hpp"
#include "platform/result.hpp"

namespace devices {

enum class ColorMode : std::uint8_t { Color = 0, Grayscale = 1, Text = 2 };
enum class PaperSource : std::uint8_t { Flatbed = 0, Feeder = 1, TwoSided = 2 };

struct ScanOptions {
  std::uint16_t resolution_dpi = 300;
  ColorMode color_mode = ColorMode::Color;
  PaperSource source = PaperSource::Flatbed;
  friend bool operator==(const ScanOptions&, const ScanOptions&) = default;
};

using Bytes = std::vector<std::uint8_t>;

// How a run of pages from one press ended.
enum class BatchEnd : std::uint8_t {
  // Every page there was: the feeder ran out after at least one page, or the
  // flatbed's one page was read.
  Finished,
  // Stopped at the caller's request; the page in flight was still delivered.
  Canceled,
  // A page failed (a jam, an open cover, a lost connection, an empty feeder
  // before the first page); the pages before it were delivered.
  Failed,
  // Both sides were asked of a feeder that reads one side at a time: nothing
  // was read, but the pages can still be scanned in two passes.
  OneSided,
};

struct ScanBatchOutcome {
  BatchEnd end = BatchEnd::Finished;
  std::uint32_t pages = 0;        // pages delivered
  std::uint32_t failed_page = 0;  // counted from 1; 0 unless Failed
  std::string error;              // the service's text, empty unless Failed
  friend bool operator==(const ScanBatchOutcome&, const ScanBatchOutcome&) = default;
};

// Called on the thread that runs scan_batch.
struct ScanBatchEvents {
  // Each page as an encoded image file, in the order the scanner delivers
  // them (front, back, front... from a duplex feeder).
  std::function<void(Bytes page)> page;
  // How much of the page being read has arrived (page counted from 1,
  // percent 0 to 100), when the scanner tells a page's length in advance.
  std::function<void(std::uint32_t page, std::uint8_t percent)> progress;
  // Asked between pages: true ends the batch after the page in flight.
  std::function<bool()> cancel_requested;
};

class PrintScanService {
 public:
  virtual ~PrintScanService() = default;

  virtual ListResult<PrinterQueue> queues() = 0;
  virtual ListResult<PrintJob> jobs() = 0;
  virtual ListResult<Scanner> scanners() = 0;
  virtual ListResult<DiscoveredPrinter> discover_driverless() = 0;

  // Changes the service may reserve for administrators; the service then
  // asks the credential provider, and reports a refusal as not allowed.
  virtual OperationStatus add_driverless(const std::string& uri, const std::string& name) = 0;
  virtual PreferredResult set_default(const std::string& queue) = 0;
  virtual OperationStatus set_enabled(const std::string& queue, bool enabled) = 0;
  virtual OperationStatus cancel_job(const std::string& job_id) = 0;
  virtual OperationStatus retry_job(const std::string& job_id) = 0;
  // The id of the job made for the document ("Office_laser-7").
  virtual PrintedJob print_document(const std::string& queue, const std::string& path,
                                    const PrintOptions& options) = 0;
  // The same with only copies and sides chosen.
  PrintedJob print_document(const std::string& queue, const std::string& path, std::uint16_t copies,
                            bool two_sided) {
    PrintOptions options;
    options.copies = copies;
    options.two_sided = two_sided;
    return print_document(queue, path, options);
  }
  // What the queue's printer offers for a document.
  virtual platform::Result<PrinterCapabilities> printer_capabilities(const std::string& queue) = 0;

  // Who answers when the service needs a user name and password; set before
  // workers start. Without one, such a request is refused at once.
  virtual void set_credential_provider(CredentialProvider provider) = 0;

  // The scanned page as an encoded image file (PNG for the real service).
  virtual platform::Result<Bytes> scan_page(const std::string& scanner_id, ScanOptions options) = 0;

  // One press of a feeder: pages until the feeder is empty, each delivered
  // as it arrives. From the flatbed it is one page. A service that cannot
  // feed pages one after another gives the single page of scan_page.
  virtual ScanBatchOutcome scan_batch(const std::string& scanner_id, ScanOptions options,
                                      const ScanBatchEvents& events);
  // A subscription to the service's changes, for one watcher thread. Never
  // null: a service without change events returns a watch reporting Refused.
  virtual WatchPtr watch_changes() = 0;

  // Pure; safe on the UI thread.
  virtual std::optional<std::uint8_t> progress_percent(const PrintJob& job) const = 0;
};

using ServicePtr = std::shared_ptr<PrintScanService>;

// The progress rule shared by implementations: pages completed of total.
std::optional<std::uint8_t> page_progress_percent(const PrintJob& job);

}  // namespace devices
