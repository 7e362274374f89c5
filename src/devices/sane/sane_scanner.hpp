#pragma once
// The scanning half of the service, on libsane: the scanners it lists and one
// page from one of them as a PNG file. Safe to use from several threads: the
// SANE calls themselves run one at a time on the session thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/records.hpp"
#include "devices/sane/raster_image.hpp"
#include "devices/service.hpp"
#include "platform/result.hpp"

namespace devices::sane {

// A backend option set after the standard ones, for settings the application
// has no words for (the test backend's fault injection, for one).
struct DeviceOption {
  std::string name;
  std::string value;
};

// An option set on every scan from one device (the file a virtual scanner
// reads, for one).
struct DeviceDefault {
  std::string device;
  DeviceOption option;
};

struct ScannerSettings {
  std::chrono::milliseconds list_timeout{10000};
  // For one page: a feeder batch may take as long for each of its pages.
  std::chrono::milliseconds scan_timeout{180000};
  std::vector<DeviceDefault> device_defaults;
};

// An option set for one page of a batch only (counted from 1), and put back
// after it: a fault on the third page of a feeder, for one.
struct PageOption {
  std::uint32_t page = 0;
  DeviceOption option;
};

// What scan_batch reports, on the caller's thread.
struct RasterBatchEvents {
  std::function<void(std::uint32_t page, RasterImage image)> page;
  std::function<void(std::uint32_t page, std::uint8_t percent)> progress;
  std::function<bool()> cancel_requested;
};

class SaneScanner {
 public:
  explicit SaneScanner(ScannerSettings settings = {});

  // While a scan is running the session is busy for its whole length, so the
  // list read before it is given instead of waiting behind the scan.
  ListResult<Scanner> scanners();

  platform::Result<RasterImage> scan_raster(const std::string& scanner_id, ScanOptions options,
                                            const std::vector<DeviceOption>& extra = {});
  // The page as a PNG file.
  platform::Result<Bytes> scan_page(const std::string& scanner_id, ScanOptions options,
                                    const std::vector<DeviceOption>& extra = {});

  // Pages from the feeder until it is empty (one page from the flatbed).
  // The device reads the next page while the caller handles the last one;
  // at most two pages wait for the caller at a time.
  ScanBatchOutcome scan_batch(const std::string& scanner_id, ScanOptions options,
                              const RasterBatchEvents& events,
                              const std::vector<DeviceOption>& extra = {},
                              const std::vector<PageOption>& page_options = {});
  // The same with every page as a PNG file, encoded on the caller's thread.
  ScanBatchOutcome scan_batch(const std::string& scanner_id, ScanOptions options,
                              const ScanBatchEvents& events,
                              const std::vector<DeviceOption>& extra = {},
                              const std::vector<PageOption>& page_options = {});

 private:
  ScannerSettings settings_;
  std::atomic<int> scans_running_{0};
  std::mutex list_mutex_;
  std::optional<std::vector<Scanner>> last_list_;
};

}  // namespace devices::sane
