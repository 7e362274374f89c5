/*
 * Fakes the print and scan service in memory. Most overrides log their call text through enter(),
 * which can hold, delay or fail the call, then answer from public fields that the tests set. A
 * single mutex guards the log, the failure and refusal tables, the hold flag and the watch
 * bookkeeping. Condition variables wake waiters on new calls, on release() and on pushed updates.
 * scan_batch plays batch_pages through the event callbacks and ends with a copy of batch_end. Each
 * Watch reads the shared updates_ list from its own position.
 */
#pragma once
// A scriptable print and scan service for tests: set the lists, make any call
// fail, slow it down or hold it until released, and read back every call.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devices/service.hpp"

namespace support {

class InMemoryService final : public devices::PrintScanService {
 public:
  // Lists and results (set before or between calls).
  std::vector<devices::PrinterQueue> printers;
  std::vector<devices::PrintJob> jobs_list;
  std::vector<devices::Scanner> scanner_list;
  std::vector<devices::DiscoveredPrinter> discovered;
  // The bytes that every successful scan_page returns.
  devices::Bytes scanned_image;
  // What printer_capabilities answers per queue (nothing offered otherwise).
  std::map<std::string, devices::PrinterCapabilities> capabilities;
  // A feeder batch: these pages one after another, then `batch_end` (whose
  // page counts are filled in). Without pages a batch is the single page of
  // scan_page. After `hold_after_pages` pages the batch holds until
  // release(), as if the scanner were reading the next one.
  std::vector<devices::Bytes> batch_pages;
  // A copy is returned with pages set to the number delivered.
  devices::ScanBatchOutcome batch_end;
  // A feeder that reads one side: "Two-sided" reads nothing and says so.
  bool one_sided_feeder = false;
  // 0 never holds, because the check also needs at least one page delivered.
  std::size_t hold_after_pages = 0;

  // Makes the named call ("queues", "set_enabled", ...) fail with `text`.
  void fail(const std::string& call, std::string text = "service error") {
    std::lock_guard lock(mutex_);
    // The key is the one passed to enter(). "set_enabled" fails every queue, while calls made
    // without a key match on their full text, such as "queues".
    failures_[call] = std::move(text);
  }
  void succeed(const std::string& call) {
    std::lock_guard lock(mutex_);
    failures_.erase(call);
    // Clears both tables, so a former refusal no longer marks later failures as refused.
    refusals_.erase(call);
  }
  // Makes the named call fail as the real service does when the user lacks
  // the right.
  void refuse(const std::string& call) {
    std::lock_guard lock(mutex_);
    failures_[call] = "client-error-forbidden";
    // Recording the refusal in refusals_ makes status() build an OperationError with the refused
    // flag set. A plain fail() leaves that flag false.
    refusals_.insert(call);
  }
  // Where set_default says the preferred printer was set.
  devices::PreferredScope preferred_scope = devices::PreferredScope::Everyone;
  // Every call waits here until release() (to test abandoned work).
  void hold() {
    std::lock_guard lock(mutex_);
    // Only calls reaching enter() after this point wait. Calls already past the wait go on.
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    // The flag is cleared under the lock before notifying, so the waiters re-check it and see
    // false.
    released_.notify_all();
  }
  void delay(std::chrono::milliseconds d) {
    std::lock_guard lock(mutex_);
    delay_ = d;
  }

  // "set_enabled Studio_printer false", in call order.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it without holding the lock.
    return calls_;
  }
  // Waits until `count` calls were made (workers run on their own threads).
  bool wait_for_calls(std::size_t count,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    // Woken by every enter(). Returns false if the limit passes first.
    return called_.wait_for(lock, limit, [&] { return calls_.size() >= count; });
  }

  devices::ListResult<devices::PrinterQueue> queues() override {
    if (auto e = enter("queues")) return platform::err(*e);
    return printers;
  }
  devices::ListResult<devices::PrintJob> jobs() override {
    if (auto e = enter("jobs")) return platform::err(*e);
    return jobs_list;
  }
  devices::ListResult<devices::Scanner> scanners() override {
    if (auto e = enter("scanners")) return platform::err(*e);
    // Read under the lock because set_scanners may replace the list from a test thread.
    std::lock_guard lock(mutex_);
    return scanner_list;
  }
  // Changes the scanners while workers may be listing them.
  void set_scanners(std::vector<devices::Scanner> list) {
    std::lock_guard lock(mutex_);
    scanner_list = std::move(list);
  }
  // How many calls of that name were made so far.
  std::size_t count_calls(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
  }
  devices::ListResult<devices::DiscoveredPrinter> discover_driverless() override {
    if (auto e = enter("discover_driverless")) return platform::err(*e);
    return discovered;
  }
  devices::OperationStatus add_driverless(const std::string& uri,
                                          const std::string& name) override {
    // The log keeps the uri and name, while a failure is looked up under the shared key
    // "add_driverless".
    return status(enter("add_driverless " + uri + " " + name, "add_driverless"), "add_driverless");
  }
  devices::PreferredResult set_default(const std::string& queue) override {
    // A failure is passed on unchanged. On success, the answer is the scope set in
    // preferred_scope.
    auto done = status(enter("set_default " + queue, "set_default"), "set_default");
    if (!done) return platform::err(done.error());
    std::lock_guard lock(mutex_);
    return preferred_scope;
  }
  devices::OperationStatus set_enabled(const std::string& queue, bool enabled) override {
    return status(enter("set_enabled " + queue + (enabled ? " true" : " false"), "set_enabled"),
                  "set_enabled");
  }
  devices::OperationStatus cancel_job(const std::string& id) override {
    return status(enter("cancel_job " + id, "cancel_job"), "cancel_job");
  }
  devices::OperationStatus retry_job(const std::string& id) override {
    return status(enter("retry_job " + id, "retry_job"), "retry_job");
  }
  using devices::PrintScanService::print_document;
  // The job made for a document: "<queue>-<n>", counting from 100.
  devices::PrintedJob print_document(const std::string& queue, const std::string& path,
                                     const devices::PrintOptions& options) override {
    // The options are folded into one string, so a test can check them with a single comparison,
    // for example "print_document Q f 2 two-sided pages=1-3 media=a4".
    std::string call = "print_document " + queue + " " + path + " " +
                       std::to_string(options.copies) +
                       (options.two_sided ? " two-sided" : " one-sided");
    for (const auto& range : options.pages) {
      call += " pages=" + std::to_string(range.first) + "-" + std::to_string(range.last);
    }
    if (options.media) call += " media=" + *options.media;
    if (options.orientation) {
      call += " orientation=" + std::to_string(static_cast<int>(*options.orientation));
    }
    if (options.color) {
      call += *options.color == devices::ColorChoice::Color ? " color" : " monochrome";
    }
    if (options.quality) call += " quality=" + std::to_string(static_cast<int>(*options.quality));
    auto done = status(enter(call, "print_document"), "print_document");
    if (!done) return platform::err(done.error());
    std::lock_guard lock(mutex_);
    // printed_ starts at 99 and is shared by all queues, so the first job is "Q-100" and a later
    // one on queue R is "R-101".
    return queue + "-" + std::to_string(++printed_);
  }
  void set_credential_provider(devices::CredentialProvider provider) override {
    std::lock_guard lock(mutex_);
    credential_provider_ = std::move(provider);
  }
  bool has_credential_provider() {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(credential_provider_);
  }
  platform::Result<devices::PrinterCapabilities> printer_capabilities(
      const std::string& queue) override {
    if (auto e = enter("printer_capabilities " + queue, "printer_capabilities")) {
      return platform::err(*e);
    }
    std::lock_guard lock(mutex_);
    const auto found = capabilities.find(queue);
    // An unknown queue gets default-constructed capabilities.
    return found == capabilities.end() ? devices::PrinterCapabilities{} : found->second;
  }
  platform::Result<devices::Bytes> scan_page(const std::string& scanner_id,
                                             devices::ScanOptions options) override {
    // Resolution, color mode and source are logged as integers.
    if (auto e = enter("scan_page " + scanner_id + " " + std::to_string(options.resolution_dpi) +
                           " " + std::to_string(static_cast<int>(options.color_mode)) + " " +
                           std::to_string(static_cast<int>(options.source)),
                       "scan_page")) {
      return platform::err(*e);
    }
    std::lock_guard lock(mutex_);
    return scanned_image;
  }
  devices::ScanBatchOutcome scan_batch(const std::string& scanner_id, devices::ScanOptions options,
                                       const devices::ScanBatchEvents& events) override {
    // This check comes before the batch_pages check, so it applies even without pages. The source
    // is logged as a literal 2, any scripted failure is ignored, and the result reports 0 pages
    // with failed page 1.
    if (one_sided_feeder && options.source == devices::PaperSource::TwoSided) {
      enter("scan_batch " + scanner_id + " 2", "scan_batch");
      return {devices::BatchEnd::OneSided, 0, 1, "This scanner cannot scan both sides."};
    }
    // With no pages scripted, the base class implementation runs.
    if (batch_pages.empty()) return PrintScanService::scan_batch(scanner_id, options, events);
    if (auto e = enter(
            "scan_batch " + scanner_id + " " + std::to_string(static_cast<int>(options.source)),
            "scan_batch")) {
      // A scripted failure reports 0 pages, with page 1 as the failed one.
      return {devices::BatchEnd::Failed, 0, 1, *e};
    }
    std::uint32_t delivered = 0;
    for (const devices::Bytes& page : batch_pages) {
      // With hold_after_pages 2 and three pages, pages 1 and 2 are delivered. Then held_ is set
      // and "scan_batch waits" is logged, and the batch blocks in enter() until release().
      if (delivered > 0 && delivered == hold_after_pages) {
        {
          std::lock_guard lock(mutex_);
          held_ = true;
        }
        enter("scan_batch waits");
      }
      // Cancel is checked after any hold and before each page. A cancel during a hold therefore
      // returns Canceled with the pages delivered so far.
      if (events.cancel_requested && events.cancel_requested()) {
        return {devices::BatchEnd::Canceled, delivered, 0, {}};
      }
      // Progress gets the 1-based page number and a fixed 50.
      if (events.progress) events.progress(delivered + 1, 50);
      if (events.page) events.page(page);
      ++delivered;
    }
    devices::ScanBatchOutcome end = batch_end;
    end.pages = delivered;
    // A Failed end is reported on the page after the last one delivered, so three pages give
    // failed_page 4.
    if (end.end == devices::BatchEnd::Failed) end.failed_page = delivered + 1;
    return end;
  }
  // Change events: every watch handed out reads the same script, in order.
  // A failing "watch_changes" hands out a watch that refuses.
  void push_update(devices::WatchUpdate update) {
    {
      std::lock_guard lock(mutex_);
      updates_.push_back(std::move(update));
    }
    updates_changed_.notify_all();
  }
  void push_events(std::vector<devices::ServiceEvent> events) {
    devices::WatchUpdate update;
    update.events = std::move(events);
    push_update(std::move(update));
  }
  // Watches handed out and not yet destroyed.
  int open_watches() const {
    std::lock_guard lock(mutex_);
    return open_watches_;
  }

  devices::WatchPtr watch_changes() override {
    const auto error = enter("watch_changes");
    // A failing watch_changes still hands out a watch. It carries the error text and returns it as
    // Refused on its first next().
    return std::make_unique<Watch>(*this, error);
  }

  std::optional<std::uint8_t> progress_percent(const devices::PrintJob& job) const override {
    return devices::page_progress_percent(job);
  }

 private:
  class Watch final : public devices::ServiceWatch {
   public:
    // The open_watches_ count rises here and falls in the destructor, both under the owner's
    // mutex. The watch holds a reference to its owner.
    Watch(InMemoryService& owner, std::optional<std::string> refusal)
        : owner_(owner), refusal_(std::move(refusal)) {
      std::lock_guard lock(owner_.mutex_);
      ++owner_.open_watches_;
    }
    ~Watch() override {
      std::lock_guard lock(owner_.mutex_);
      --owner_.open_watches_;
    }
    devices::WatchUpdate next() override {
      std::unique_lock lock(owner_.mutex_);
      // The refusal is returned once. After that, refused_ keeps the watch from reading updates,
      // so next() blocks until stop().
      if (refusal_ && !refused_) {
        refused_ = true;
        return devices::WatchUpdate::of(devices::WatchState::Refused, *refusal_);
      }
      // read_ belongs to each watch, so every watch sees the whole script from its first update.
      owner_.updates_changed_.wait(
          lock, [&] { return stopped_ || (!refused_ && owner_.updates_.size() > read_); });
      // Stop wins even when unread updates remain.
      if (stopped_) return devices::WatchUpdate::of(devices::WatchState::Stopped);
      return owner_.updates_[read_++];
    }
    void stop() override {
      {
        std::lock_guard lock(owner_.mutex_);
        stopped_ = true;
      }
      owner_.updates_changed_.notify_all();
    }

   private:
    InMemoryService& owner_;
    std::optional<std::string> refusal_;
    bool refused_ = false;
    bool stopped_ = false;  // under owner_.mutex_
    std::size_t read_ = 0;
  };

  devices::OperationStatus status(const std::optional<std::string>& error, const std::string& key) {
    if (!error) return platform::Unit{};
    std::lock_guard lock(mutex_);
    // The refused flag is set only when refuse() was used for this key.
    return platform::err(devices::OperationError(*error, refusals_.count(key) > 0));
  }
  std::optional<std::string> enter(const std::string& call, const std::string& key = {}) {
    std::unique_lock lock(mutex_);
    // The call is logged and announced before the hold wait, so wait_for_calls also counts calls
    // that are being held.
    calls_.push_back(call);
    called_.notify_all();
    released_.wait(lock, [&] { return !held_; });
    // The delay is copied under the lock, and the sleep runs after unlocking, so other calls and
    // release() are not blocked while it lasts.
    const auto pause = delay_;
    // An empty key means the failure is looked up by the full call text.
    auto it = failures_.find(key.empty() ? call : key);
    std::optional<std::string> error;
    if (it != failures_.end()) error = it->second;
    lock.unlock();
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    return error;
  }

  mutable std::mutex mutex_;
  // mutable so that the const calls(), count_calls() and wait_for_calls() can lock and wait.
  mutable std::condition_variable called_;
  std::condition_variable released_;
  std::map<std::string, std::string> failures_;
  std::set<std::string> refusals_;
  devices::CredentialProvider credential_provider_;
  std::vector<std::string> calls_;
  bool held_ = false;
  int printed_ = 99;
  std::condition_variable updates_changed_;
  std::vector<devices::WatchUpdate> updates_;
  int open_watches_ = 0;
  std::chrono::milliseconds delay_{0};
};

}  // namespace support
