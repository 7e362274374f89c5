#pragma once
// The real print and scan service: CUPS for printers and documents, SANE for
// scanners, DNS-SD (through libcups and avahi) for printers on the network.
// One object serves every worker thread at once.

#include <memory>

#include "devices/cups/cups_client.hpp"
#include "devices/cups/subscription_watch.hpp"
#include "devices/discovery/driverless_discovery.hpp"
#include "devices/sane/sane_scanner.hpp"
#include "devices/service.hpp"

namespace devices {

struct SystemSettings {
  cups::ClientSettings printing;
  // Its server is always the printing one.
  cups::WatchSettings watching;
  sane::ScannerSettings scanning;
  discovery::DiscoverySettings discovery;
};

class SystemService final : public PrintScanService {
 public:
  explicit SystemService(SystemSettings settings = {});

  ListResult<PrinterQueue> queues() override;
  ListResult<PrintJob> jobs() override;
  ListResult<Scanner> scanners() override;
  ListResult<DiscoveredPrinter> discover_driverless() override;

  OperationStatus add_driverless(const std::string& uri, const std::string& name) override;
  PreferredResult set_default(const std::string& queue) override;
  OperationStatus set_enabled(const std::string& queue, bool enabled) override;
  OperationStatus cancel_job(const std::string& job_id) override;
  OperationStatus retry_job(const std::string& job_id) override;
  using PrintScanService::print_document;
  PrintedJob print_document(const std::string& queue, const std::string& path,
                            const PrintOptions& options) override;
  platform::Result<PrinterCapabilities> printer_capabilities(const std::string& queue) override;
  void set_credential_provider(CredentialProvider provider) override;

  platform::Result<Bytes> scan_page(const std::string& scanner_id, ScanOptions options) override;
  ScanBatchOutcome scan_batch(const std::string& scanner_id, ScanOptions options,
                              const ScanBatchEvents& events) override;

  WatchPtr watch_changes() override;

  std::optional<std::uint8_t> progress_percent(const PrintJob& job) const override;

 private:
  SystemSettings settings_;
  cups::CupsClient printing_;
  sane::SaneScanner scanning_;
};

ServicePtr make_system_service(SystemSettings settings = {});

}  // namespace devices
