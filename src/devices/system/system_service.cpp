/*
 * Implements the print and scan service by handing each call to one part: queue, job, print,
 * capability and credential calls to the CUPS client; scanner listing and scans to the SANE
 * scanner; driverless discovery to the discovery function with its own settings; and job progress
 * to the shared page rule. The parts are built once from the settings and serve every caller,
 * while each change watch is built anew from the stored settings. Nothing here adds locking, so
 * concurrency rests on the parts themselves.
 */
#include "devices/system/system_service.hpp"

#include <utility>

namespace devices {

// printing_ and scanning_ are built from settings_ after it has been moved in; this relies on
// settings_ being declared before them in the class.
SystemService::SystemService(SystemSettings settings)
    : settings_(std::move(settings)),
      printing_(settings_.printing),
      scanning_(settings_.scanning) {}

ListResult<PrinterQueue> SystemService::queues() { return printing_.queues(); }

ListResult<PrintJob> SystemService::jobs() { return printing_.jobs(); }

WatchPtr SystemService::watch_changes() {
  // Each call makes a new watch from a copy of the watch settings, with the server replaced by the
  // printing one, so the watch always follows the server the client prints to.
  cups::WatchSettings watching = settings_.watching;
  watching.server = settings_.printing.server;
  return std::make_unique<cups::SubscriptionWatch>(std::move(watching));
}

ListResult<Scanner> SystemService::scanners() { return scanning_.scanners(); }

ListResult<DiscoveredPrinter> SystemService::discover_driverless() {
  return discovery::discover_driverless(settings_.discovery);
}

OperationStatus SystemService::add_driverless(const std::string& uri, const std::string& name) {
  return printing_.add_driverless(uri, name);
}

PreferredResult SystemService::set_default(const std::string& queue) {
  return printing_.set_default(queue);
}

OperationStatus SystemService::set_enabled(const std::string& queue, bool enabled) {
  return printing_.set_enabled(queue, enabled);
}

OperationStatus SystemService::cancel_job(const std::string& job_id) {
  return printing_.cancel_job(job_id);
}

OperationStatus SystemService::retry_job(const std::string& job_id) {
  return printing_.retry_job(job_id);
}

PrintedJob SystemService::print_document(const std::string& queue, const std::string& path,
                                         const PrintOptions& options) {
  return printing_.print_document(queue, path, options);
}

platform::Result<PrinterCapabilities> SystemService::printer_capabilities(
    const std::string& queue) {
  return printing_.capabilities(queue);
}

void SystemService::set_credential_provider(CredentialProvider provider) {
  printing_.set_credential_provider(std::move(provider));
}

platform::Result<Bytes> SystemService::scan_page(const std::string& scanner_id,
                                                 ScanOptions options) {
  return scanning_.scan_page(scanner_id, options);
}

ScanBatchOutcome SystemService::scan_batch(const std::string& scanner_id, ScanOptions options,
                                           const ScanBatchEvents& events) {
  // Uses the file-delivering overload with no extra or per-page options, so pages arrive as PNG
  // files encoded on this thread.
  return scanning_.scan_batch(scanner_id, options, events);
}

std::optional<std::uint8_t> SystemService::progress_percent(const PrintJob& job) const {
  return page_progress_percent(job);
}

ServicePtr make_system_service(SystemSettings settings) {
  // Handed out as a shared pointer to the base interface, so callers see only PrintScanService.
  return std::make_shared<SystemService>(std::move(settings));
}

}  // namespace devices
