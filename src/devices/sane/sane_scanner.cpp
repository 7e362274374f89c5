/*
 * Drives scanners through the SANE library. Listing, single scans and batches all run as tasks on
 * the one SaneSession thread, while the caller waits with a timeout. A scan applies the source,
 * mode and resolution first, then the caller's backend options. It reads each frame of a page
 * through a FrameAssembler, then puts the options back. A batch posts its pages and progress
 * through a shared BatchLink, which the caller's loop drains into callbacks and which carries
 * cancellation back. scans_running_ lets a listing asked for during a scan return the last list
 * instead of running.
 */
#include "devices/sane/sane_scanner.hpp"

#include <sane/sane.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "devices/sane/device_options.hpp"
#include "devices/sane/frame_assembler.hpp"
#include "devices/sane/option_choice.hpp"
#include "devices/sane/png_encoder.hpp"
#include "devices/sane/sane_session.hpp"
#include "devices/sane/status_text.hpp"

namespace devices::sane {
namespace {

// Uses the model alone when the vendor is empty or the model already starts with it (rfind at 0 is
// a prefix test). Vendor "Ab" with model "Ab 20" gives "Ab 20", and with model "20" gives "Ab 20".
// An empty model falls back to the vendor, or to the device name when both are empty.
std::string scanner_name(const SANE_Device& device) {
  const std::string vendor = device.vendor ? device.vendor : "";
  const std::string model = device.model ? device.model : "";
  if (vendor.empty() || model.rfind(vendor, 0) == 0) return model.empty() ? device.name : model;
  return model.empty() ? vendor : vendor + " " + model;
}

// Runs on the session thread. SANE_FALSE asks for network devices as well as local ones. Entries
// without a name are skipped, since the name is the id later used to open the device.
ListResult<Scanner> list_devices() {
  SaneSession& session = SaneSession::instance();
  if (!session.initialised()) return platform::err(session.initialised().error());
  const SANE_Device** devices = nullptr;
  const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
  if (status != SANE_STATUS_GOOD) return platform::err(status_text(status));
  std::vector<Scanner> scanners;
  for (std::size_t i = 0; devices && devices[i]; ++i) {
    if (!devices[i]->name) continue;
    scanners.push_back(Scanner{devices[i]->name, scanner_name(*devices[i])});
  }
  return scanners;
}

platform::Status apply_settings(DeviceOptions& device, ScanOptions options) {
  // Source first: on many backends it changes which modes and resolutions
  // exist.
  if (device.settable("source")) {
    const auto source = choose_source(device.string_choices("source"), options.source);
    if (!source) {
      if (options.source == PaperSource::TwoSided) {
        return platform::err("This scanner cannot scan both sides.");
      }
      if (options.source == PaperSource::Feeder) {
        return platform::err("This scanner has no document feeder.");
      }
      return platform::err("This scanner has no flatbed.");
    }
    if (auto set = device.set_string("source", *source); !set) return set;
  } else if (options.source == PaperSource::Feeder) {
    return platform::err("This scanner has no document feeder.");
  } else if (options.source == PaperSource::TwoSided) {
    return platform::err("This scanner cannot scan both sides.");
  }

  if (device.settable("mode")) {
    // The mode is chosen together with the device's depth choices. A depth is set only when the
    // choice carries one and the device exposes a depth option.
    const auto mode = choose_mode(device.string_choices("mode"), device.integer_choices("depth"),
                                  options.color_mode);
    if (!mode) {
      switch (options.color_mode) {
        case ColorMode::Color:
          return platform::err("This scanner cannot scan in colour.");
        case ColorMode::Grayscale:
        case ColorMode::Text:
          return platform::err("This scanner cannot scan in grey.");
      }
    }
    if (auto set = device.set_string("mode", mode->mode); !set) return set;
    if (mode->depth && device.settable("depth")) {
      if (auto set = device.set_number("depth", *mode->depth); !set) return set;
    }
  }

  if (device.settable("resolution")) {
    // The request is snapped to the device's constraint, so the resolution set may differ from the
    // one asked for. resolution_of reads it back.
    const double resolution =
        nearest_allowed(options.resolution_dpi, device.number_constraint("resolution"));
    if (auto set = device.set_number("resolution", resolution); !set) return set;
  }
  return platform::ok_status();
}

struct PageOutcome {
  platform::Result<RasterImage> page;
  // After a failure the device is closed, except when the feeder is merely
  // empty: closing would make the feeder forget which pages it has fed.
  bool close_device = false;
  // True only for SANE_STATUS_NO_DOCS, so a batch can tell an emptied feeder from a real failure.
  bool no_documents = false;
};

using PageProgress = std::function<void(std::uint8_t percent)>;

// Reads every frame of one page. Progress is told only when the backend
// says in advance how many lines the page has.
PageOutcome read_page(SANE_Handle handle, std::uint32_t dots_per_inch,
                      const PageProgress& progress = {}) {
  // Every SANE failure cancels the page and closes the device, except an empty feeder.
  const auto fail = [&](SANE_Status status) {
    sane_cancel(handle);
    return PageOutcome{platform::err(status_text(status)), status != SANE_STATUS_NO_DOCS,
                       status == SANE_STATUS_NO_DOCS};
  };
  // Errors from the assembler always close the device.
  const auto fail_text = [&](const std::string& text) {
    sane_cancel(handle);
    return PageOutcome{platform::err(text), true, false};
  };

  SANE_Status status = sane_start(handle);
  if (status != SANE_STATUS_GOOD) return fail(status);
  FrameAssembler assembler;
  // One 256 KiB buffer is reused for every read of every frame.
  std::vector<SANE_Byte> buffer(std::size_t{256} * 1024);
  std::uint32_t frames_done = 0;
  int last_percent = -1;
  for (;;) {
    SANE_Parameters parameters{};
    status = sane_get_parameters(handle, &parameters);
    if (status != SANE_STATUS_GOOD) return fail(status);
    if (auto begun = assembler.begin_frame(parameters); !begun) return fail_text(begun.error());
    // Grey and RGB arrive in one pass. Any other format is counted as three colour frames, and
    // progress is divided among them.
    const std::uint32_t frames =
        parameters.format == SANE_FRAME_GRAY || parameters.format == SANE_FRAME_RGB ? 1 : 3;
    // Zero when the backend does not give a positive line count or line length in advance, which
    // turns progress off for the page.
    const std::uint64_t expected =
        parameters.lines > 0 && parameters.bytes_per_line > 0
            ? std::uint64_t(parameters.lines) * std::uint64_t(parameters.bytes_per_line)
            : 0;
    std::uint64_t received = 0;
    for (;;) {
      SANE_Int length = 0;
      status = sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
      if (status == SANE_STATUS_EOF) break;
      if (status != SANE_STATUS_GOOD) return fail(status);
      // A successful read of no bytes is retried after yielding the thread.
      if (length <= 0) {
        std::this_thread::yield();
        continue;
      }
      if (auto added = assembler.add(buffer.data(), static_cast<std::size_t>(length)); !added) {
        return fail_text(added.error());
      }
      received += static_cast<std::uint64_t>(length);
      if (progress && expected > 0) {
        // With 3 frames, 1 already done and half of this one received: of_frame is 50, and the
        // percent is (100 + 50) / 3 = 50. The callback runs only when the whole percent changes.
        const std::uint64_t of_frame = std::min<std::uint64_t>(received * 100 / expected, 100);
        const auto percent = static_cast<int>(
            std::min<std::uint64_t>((std::uint64_t{frames_done} * 100 + of_frame) / frames, 100));
        if (percent != last_percent) {
          last_percent = percent;
          progress(static_cast<std::uint8_t>(percent));
        }
      }
    }
    if (auto ended = assembler.end_frame(); !ended) return fail_text(ended.error());
    ++frames_done;
    // After the last frame the page is complete. Otherwise sane_start begins the next frame of the
    // same page.
    if (assembler.complete()) break;
    status = sane_start(handle);
    if (status != SANE_STATUS_GOOD) return fail(status);
  }
  // Ends the page properly, as the SANE standard asks after the last frame.
  sane_cancel(handle);
  return PageOutcome{assembler.finish(dots_per_inch), false, false};
}

// Sets extra options for one page and puts their earlier values back
// afterwards, so the next page starts from the device's own settings (some
// backends keep option values even across closing and opening the device).
class ExtraOptions {
 public:
  explicit ExtraOptions(DeviceOptions& device) : device_(device) {}

  // Stops at the first option that cannot be set. The values recorded up to then stay in
  // previous_, so restore() still undoes them. An option whose value cannot be read first is set
  // but never put back.
  platform::Status apply(const std::vector<DeviceOption>& extra) {
    for (const DeviceOption& option : extra) {
      const auto before = device_.value_text(option.name);
      if (auto set = device_.set_from_text(option.name, option.value); !set) return set;
      if (before) previous_.push_back(DeviceOption{option.name, *before});
    }
    return platform::ok_status();
  }

  // Failures while restoring are ignored. Clearing makes a second call do nothing.
  void restore() {
    // Last set, first restored: one option may limit another.
    std::reverse(previous_.begin(), previous_.end());
    for (const DeviceOption& option : previous_) device_.set_from_text(option.name, option.value);
    previous_.clear();
  }

 private:
  DeviceOptions& device_;
  std::vector<DeviceOption> previous_;
};

// The backend options of a request: the device's own defaults first, then
// the caller's.
std::vector<DeviceOption> options_for(const std::string& scanner_id,
                                      const std::vector<DeviceDefault>& defaults,
                                      const std::vector<DeviceOption>& extra) {
  // Because options are applied in order, a caller's option for the same name is set after, and so
  // replaces, the scanner's default.
  std::vector<DeviceOption> all;
  for (const DeviceDefault& entry : defaults) {
    if (entry.device == scanner_id) all.push_back(entry.option);
  }
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

// Reads the value the device actually holds after snapping, falls back to the request when it has
// none, and rounds to whole dots per inch.
std::uint32_t resolution_of(const DeviceOptions& device, ScanOptions options) {
  const double resolution = device.number("resolution").value_or(options.resolution_dpi);
  return static_cast<std::uint32_t>(std::lround(resolution));
}

// Runs on the session thread. Backend options are applied only when the basic settings succeeded.
// On any setting failure they are put back and the device is closed. After a page, the options are
// always put back, and the device is closed only when the page outcome asks for it.
platform::Result<RasterImage> scan_on_session(const std::string& scanner_id, ScanOptions options,
                                              const std::vector<DeviceOption>& extra) {
  SaneSession& session = SaneSession::instance();
  auto handle = session.handle_for(scanner_id);
  if (!handle) return platform::err(handle.error());
  DeviceOptions device(handle.value());
  ExtraOptions extras(device);
  auto applied = apply_settings(device, options);
  if (applied) applied = extras.apply(extra);
  if (!applied) {
    extras.restore();
    session.close_handle();
    return platform::err(applied.error());
  }
  PageOutcome outcome = read_page(handle.value(), resolution_of(device, options));
  extras.restore();
  if (outcome.close_device) session.close_handle();
  return std::move(outcome.page);
}

// Pages read ahead of the caller: one, so that the device reads the next
// page while the caller handles the last, and a canceled batch keeps at
// most one page beyond the one it was canceled at.
constexpr std::size_t kPagesAhead = 1;

// Between the session thread, which reads a batch, and the caller, which
// handles its pages. Shared, so that either side may go first.
class BatchLink {
 public:
  // Page carries the image, Progress carries a page number and percent, and Done carries the
  // outcome of the whole batch.
  struct Event {
    enum class Kind { Page, Progress, Done } kind = Kind::Done;
    std::uint32_t page = 0;
    std::uint8_t percent = 0;
    RasterImage image;
    ScanBatchOutcome outcome;
  };

  // Session side.
  void post(Event event) {
    {
      std::lock_guard lock(mutex_);
      // Only pages are counted, so progress events never hold back the reading of the next page.
      if (event.kind == Event::Kind::Page) ++pages_waiting_;
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }
  // Waits until the caller has taken the pages read ahead; false when the
  // batch should stop instead.
  bool wait_for_room() {
    std::unique_lock lock(mutex_);
    // With kPagesAhead at 1, this blocks while one read page is still unclaimed by the caller.
    changed_.wait(lock, [&] { return pages_waiting_ < kPagesAhead || stop_; });
    return !stop_;
  }
  bool stop_requested() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  // Caller side.
  std::optional<Event> next(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Gives nothing after the wait runs out with no event, which the caller uses to measure
    // silence.
    changed_.wait_for(lock, wait, [&] { return !events_.empty(); });
    if (events_.empty()) return std::nullopt;
    Event event = std::move(events_.front());
    events_.pop_front();
    // Taking a page frees room, and the notify wakes a session thread blocked in wait_for_room.
    if (event.kind == Event::Kind::Page) --pages_waiting_;
    lock.unlock();
    changed_.notify_all();
    return event;
  }
  // Also wakes wait_for_room, which then returns false.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> events_;
  std::size_t pages_waiting_ = 0;
  bool stop_ = false;
};

ScanBatchOutcome batch_on_session(const std::string& scanner_id, ScanOptions options,
                                  const std::vector<DeviceOption>& extra,
                                  const std::vector<PageOption>& page_options, BatchLink& link) {
  SaneSession& session = SaneSession::instance();
  auto handle = session.handle_for(scanner_id);
  if (!handle) return ScanBatchOutcome{BatchEnd::Failed, 0, 1, handle.error()};
  DeviceOptions device(handle.value());
  ExtraOptions extras(device);
  auto applied = apply_settings(device, options);
  if (applied) applied = extras.apply(extra);
  if (!applied) {
    // Two sides were asked for, the device has a source option and a feeder choice, but no
    // two-sided choice. The batch ends as OneSided rather than Failed.
    const bool one_sided = options.source == PaperSource::TwoSided && device.settable("source") &&
                           !choose_source(device.string_choices("source"), PaperSource::TwoSided) &&
                           choose_source(device.string_choices("source"), PaperSource::Feeder);
    extras.restore();
    session.close_handle();
    return ScanBatchOutcome{one_sided ? BatchEnd::OneSided : BatchEnd::Failed, 0, 1,
                            applied.error()};
  }
  const std::uint32_t dots_per_inch = resolution_of(device, options);
  // A flatbed holds one page, so the loop ends after page 1.
  const bool one_page = options.source == PaperSource::Flatbed;

  ScanBatchOutcome outcome;
  bool close_device = false;
  for (std::uint32_t number = 1;; ++number) {
    if (number > 1 && one_page) break;
    // The stop flag is checked before waiting. A stop that arrives during the wait also ends the
    // batch as Canceled.
    if (link.stop_requested() || !link.wait_for_room()) {
      outcome.end = BatchEnd::Canceled;
      break;
    }
    ExtraOptions for_page(device);
    platform::Status page_applied = platform::ok_status();
    // Only the options for this page number are set, and none after the first one fails.
    for (const PageOption& option : page_options) {
      if (option.page == number && page_applied) page_applied = for_page.apply({option.option});
    }
    if (!page_applied) {
      for_page.restore();
      outcome = ScanBatchOutcome{BatchEnd::Failed, 0, number, page_applied.error()};
      close_device = true;
      break;
    }
    // Progress is posted tagged with the page number, for the caller's thread to report.
    PageOutcome page = read_page(handle.value(), dots_per_inch, [&](std::uint8_t percent) {
      link.post({BatchLink::Event::Kind::Progress, number, percent, {}, {}});
    });
    // Per-page options are put back before the outcome is decided, so the next page starts from
    // the batch's settings.
    for_page.restore();
    if (!page.page) {
      // An empty feeder after a page is how every batch ends; before the
      // first page it is the missing paper the user has to hear about.
      if (!page.no_documents || number == 1) {
        outcome = ScanBatchOutcome{BatchEnd::Failed, 0, number, page.page.error()};
      }
      // False for an empty feeder, so the feeder keeps its place.
      close_device = page.close_device;
      break;
    }
    // The page goes to the caller with a percent of 100, and outcome.pages counts it.
    link.post({BatchLink::Event::Kind::Page, number, 100, std::move(page.page.value()), {}});
    outcome.pages = number;
  }
  extras.restore();
  if (close_device) session.close_handle();
  // A failure at page 3 reports 2 pages. Other ends keep the count of pages posted.
  outcome.pages = outcome.end == BatchEnd::Failed ? outcome.failed_page - 1 : outcome.pages;
  return outcome;
}

}  // namespace

SaneScanner::SaneScanner(ScannerSettings settings) : settings_(std::move(settings)) {}

ListResult<Scanner> SaneScanner::scanners() {
  // While a scan runs, the last successful list is returned without a new session task, when there
  // is one.
  if (scans_running_.load() > 0) {
    std::lock_guard lock(list_mutex_);
    if (last_list_) return *last_list_;
  }
  // Shared ownership keeps the result alive for the task even when run() gives up first and this
  // call returns.
  auto result = std::make_shared<std::optional<ListResult<Scanner>>>();
  const bool finished =
      SaneSession::instance().run([result] { *result = list_devices(); }, settings_.list_timeout);
  if (!finished || !*result) return platform::err("The scanner service did not answer in time.");
  if (result->value()) {
    // Only a successful list is cached.
    std::lock_guard lock(list_mutex_);
    last_list_ = result->value().value();
  }
  return std::move(**result);
}

platform::Result<RasterImage> SaneScanner::scan_raster(const std::string& scanner_id,
                                                       ScanOptions options,
                                                       const std::vector<DeviceOption>& extra) {
  // Rejected before any session work.
  if (options.resolution_dpi == 0) return platform::err("The resolution must be above zero.");
  // Counts this scan in scans_running_ for the whole call, early returns included.
  struct Running {
    std::atomic<int>& count;
    explicit Running(std::atomic<int>& c) : count(c) { ++count; }
    ~Running() { --count; }
  } running(scans_running_);
  auto result = std::make_shared<std::optional<platform::Result<RasterImage>>>();
  // The scanner's defaults and the caller's options are merged here, and the task gets its own
  // copies.
  const bool finished = SaneSession::instance().run(
      [result, scanner_id, options,
       all = options_for(scanner_id, settings_.device_defaults, extra)] {
        *result = scan_on_session(scanner_id, options, all);
      },
      settings_.scan_timeout);
  if (!finished || !*result) return platform::err("The scanner did not answer in time.");
  return std::move(**result);
}

platform::Result<Bytes> SaneScanner::scan_page(const std::string& scanner_id, ScanOptions options,
                                               const std::vector<DeviceOption>& extra) {
  auto image = scan_raster(scanner_id, options, extra);
  if (!image) return platform::err(image.error());
  // Encoding takes a while on a large page; it happens here, on the caller's
  // thread, so the session is free for the next call.
  return encode_png(image.value());
}

ScanBatchOutcome SaneScanner::scan_batch(const std::string& scanner_id, ScanOptions options,
                                         const RasterBatchEvents& events,
                                         const std::vector<DeviceOption>& extra,
                                         const std::vector<PageOption>& page_options) {
  if (options.resolution_dpi == 0) {
    return ScanBatchOutcome{BatchEnd::Failed, 0, 1, "The resolution must be above zero."};
  }
  struct Running {
    std::atomic<int>& count;
    explicit Running(std::atomic<int>& c) : count(c) { ++count; }
    ~Running() { --count; }
  } running(scans_running_);

  // Held by both the task and this loop, so a loop that returns on a timeout leaves the link valid
  // for the task still running.
  auto link = std::make_shared<BatchLink>();
  SaneSession& session = SaneSession::instance();
  const auto task =
      session.submit([link, scanner_id, options, page_options,
                      all = options_for(scanner_id, settings_.device_defaults, extra)] {
        ScanBatchOutcome outcome = batch_on_session(scanner_id, options, all, page_options, *link);
        link->post({BatchLink::Event::Kind::Done, 0, 0, {}, std::move(outcome)});
      });

  // The limit counts from the last sign of life, so a long batch is fine as
  // long as its pages keep coming.
  constexpr std::chrono::milliseconds kPoll{50};
  std::uint32_t delivered = 0;
  auto last_heard = std::chrono::steady_clock::now();
  for (;;) {
    // Cancellation is polled at least every 50 ms, and stop() then ends the session loop before
    // its next page.
    if (events.cancel_requested && events.cancel_requested()) link->stop();
    std::optional<BatchLink::Event> event = link->next(kPoll);
    if (!event) {
      // Silence is measured from the last event of any kind, progress included.
      if (std::chrono::steady_clock::now() - last_heard < settings_.scan_timeout) continue;
      // The task is stopped and abandoned. The pages already delivered are reported, and the next
      // page is reported as failed.
      link->stop();
      session.abandon(task);
      return ScanBatchOutcome{BatchEnd::Failed, delivered, delivered + 1,
                              "The scanner did not answer in time."};
    }
    switch (event->kind) {
      case BatchLink::Event::Kind::Progress:
        if (events.progress) events.progress(event->page, event->percent);
        break;
      case BatchLink::Event::Kind::Page:
        ++delivered;
        if (events.page) events.page(event->page, std::move(event->image));
        break;
      case BatchLink::Event::Kind::Done:
        // The session side's outcome ends the loop. Page and progress events posted before it have
        // already been handled.
        return std::move(event->outcome);
    }
    last_heard = std::chrono::steady_clock::now();
  }
}

// Wraps the raster batch, encoding each page to PNG on this thread as it arrives.
ScanBatchOutcome SaneScanner::scan_batch(const std::string& scanner_id, ScanOptions options,
                                         const ScanBatchEvents& events,
                                         const std::vector<DeviceOption>& extra,
                                         const std::vector<PageOption>& page_options) {
  // A page that cannot be encoded ends the batch like a page that could not
  // be read; the device is told to stop after the page in flight.
  std::optional<ScanBatchOutcome> failed;
  RasterBatchEvents raster;
  raster.page = [&](std::uint32_t number, RasterImage image) {
    // After an encoding failure, pages still arriving are dropped.
    if (failed) return;
    auto png = encode_png(image);
    // The raster is released before the PNG is handed on, so at most the encoded copy stays in
    // memory.
    image = {};
    if (!png) {
      // Failing at page 4 reports 3 pages delivered.
      failed = ScanBatchOutcome{BatchEnd::Failed, number - 1, number, png.error()};
      return;
    }
    if (events.page) events.page(std::move(png.value()));
  };
  raster.progress = events.progress;
  // An encoding failure counts as a cancel request, so the session stops after the page it is
  // reading.
  raster.cancel_requested = [&] {
    return failed.has_value() || (events.cancel_requested && events.cancel_requested());
  };
  ScanBatchOutcome outcome = scan_batch(scanner_id, options, raster, extra, page_options);
  // An encoding failure replaces the Canceled outcome the stop produced.
  if (failed) return *failed;
  return outcome;
}

}  // namespace devices::sane
