#include "scan/deferred_png.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/worker.hpp"
#include "scan/image_codec.hpp"

namespace scan {
namespace {

using Encoded = platform::Result<platform::SharedBytes>;

// One PNG to make. The first of the worker and a resolver to get here
// encodes; the other waits for that result.
class PendingPng {
 public:
  PendingPng(platform::SharedBytes pixels, std::uint32_t width, std::uint32_t height)
      : pixels_(std::move(pixels)), width_(width), height_(height) {}

  Encoded result() {
    std::unique_lock lock(mutex_);
    if (!started_) {
      started_ = true;
      lock.unlock();
      Encoded encoded = encode();
      lock.lock();
      result_.emplace(std::move(encoded));
      pixels_.reset();
      done_.notify_all();
    }
    done_.wait(lock, [&] { return result_.has_value(); });
    return *result_;
  }

  bool made() {
    std::lock_guard lock(mutex_);
    return result_ && result_->ok();
  }

 private:
  Encoded encode() const {
    auto view = rgba_view(pixels_, width_, height_);
    if (!view) return platform::err(view.error());
    // The encoder holds no Qt state, which could be gone when the process
    // ends while this worker is still encoding.
    auto png = encode_png(view.value());
    if (!png) return platform::err(png.error());
    return platform::SharedBytes(
        std::make_shared<const std::vector<std::uint8_t>>(std::move(png).value()));
  }

  std::mutex mutex_;
  std::condition_variable done_;
  bool started_ = false;
  std::optional<Encoded> result_;
  platform::SharedBytes pixels_;
  std::uint32_t width_;
  std::uint32_t height_;
};

struct Entry {
  std::weak_ptr<const std::vector<std::uint8_t>> token;
  std::shared_ptr<PendingPng> pending;
};

// Both are never destroyed: an encoding or recognition worker may still use
// them while the process runs its exit handlers.
std::mutex& registry_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Entries live as long as their token: a page version that nobody holds any
// more cannot be resolved, so its PNG is dropped.
std::vector<Entry>& registry() {
  static auto* entries = new std::vector<Entry>;
  return *entries;
}

bool same_buffer(const std::weak_ptr<const std::vector<std::uint8_t>>& token,
                 const platform::SharedBytes& buffer) {
  return !token.owner_before(buffer) && !buffer.owner_before(token);
}

std::shared_ptr<PendingPng> find_pending(const platform::SharedBytes& encoded) {
  if (!encoded) return nullptr;
  std::lock_guard lock(registry_mutex());
  for (const Entry& entry : registry()) {
    if (same_buffer(entry.token, encoded)) return entry.pending;
  }
  return nullptr;
}

}  // namespace

platform::SharedBytes encode_png_later(
    platform::SharedBytes pixels, std::uint32_t width, std::uint32_t height,
    std::function<void(const platform::SharedBytes&)> on_failure) {
  auto token = std::make_shared<const std::vector<std::uint8_t>>();
  auto pending = std::make_shared<PendingPng>(std::move(pixels), width, height);
  {
    std::lock_guard lock(registry_mutex());
    auto& entries = registry();
    std::erase_if(entries, [](const Entry& entry) { return entry.token.expired(); });
    entries.push_back(Entry{token, pending});
  }
  // The worker does not keep the token alive: when the page is edited again
  // (or removed) before the worker gets to it, nobody can ask for this PNG
  // any more and it is not made at all.
  platform::spawn_worker(
      "qiro-encode-scanned-page",
      [pending = std::move(pending), weak = std::weak_ptr<const std::vector<std::uint8_t>>(token),
       on_failure = std::move(on_failure)] {
        // Background work: it yields the core to the UI thread.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        if (weak.expired()) return;
        if (pending->result().ok() || !on_failure) return;
        if (const platform::SharedBytes held = weak.lock()) on_failure(held);
      });
  return token;
}

bool stands_for_png(const platform::SharedBytes& encoded) {
  return find_pending(encoded) != nullptr;
}

bool image_at_hand(const platform::SharedBytes& encoded) {
  if (!encoded) return false;
  if (auto pending = find_pending(encoded)) return pending->made();
  return !encoded->empty();
}

platform::Result<platform::SharedBytes> resolve_encoded_image(
    const platform::SharedBytes& encoded) {
  if (auto pending = find_pending(encoded)) return pending->result();
  return encoded;
}

}  // namespace scan
