/*
 * Runs every SANE call on one detached thread, which initialises the library once and then works
 * through queued tasks in order. A caller either submits a closure and follows it itself, or uses
 * run, which waits on the task's condition variable for a bounded time and abandons it on timeout.
 * Abandoning skips a task that has not started; for one that has, it cancels on the open handle
 * and marks the handle to be closed once the task ends. One handle stays open between tasks for
 * the same device. handle_mutex_ lets a caller's cancel see handle_ and running_ consistently with
 * the session thread.
 */
#include "devices/sane/sane_session.hpp"

#include <pthread.h>

#include <thread>

#include "devices/sane/status_text.hpp"

namespace devices::sane {
namespace {

// Serves both as the empty-queue wake interval and as the idle threshold, so an unused handle is
// closed between 60 and about 120 seconds after the last task ended.
constexpr std::chrono::seconds kIdleClose{60};

}  // namespace

SaneSession& SaneSession::instance() {
  // Never destroyed: the session thread may still run while the process exits.
  static SaneSession* session = new SaneSession();
  return *session;
}

SaneSession::SaneSession() {
  std::thread([this] { loop(); }).detach();
}

void SaneSession::loop() {
  pthread_setname_np(pthread_self(), "qiro-sane");
  SANE_Int version = 0;
  const SANE_Status status = sane_init(&version, nullptr);
  // A failed init does not stop the loop: tasks still run, and handle_for hands each of them this
  // error.
  if (status != SANE_STATUS_GOOD) {
    initialised_ = platform::err("The scanner service could not start: " + status_text(status));
  }
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::unique_lock lock(queue_mutex_);
      // False only when the wait timed out with the queue still empty; the idle check then runs
      // without the queue lock held.
      if (!queued_.wait_for(lock, kIdleClose, [this] { return !queue_.empty(); })) {
        lock.unlock();
        if (handle_ && std::chrono::steady_clock::now() - last_used_ >= kIdleClose) {
          close_handle();
        }
        continue;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    {
      std::lock_guard lock(task->mutex);
      // An abandoned task is dropped without running its work or setting done; its caller has
      // already stopped waiting.
      if (task->abandoned) continue;
      task->started = true;
    }
    {
      std::lock_guard lock(handle_mutex_);
      // Published under handle_mutex_ so that cancel_running_scan can tell whether its task is the
      // one running.
      running_ = task.get();
    }
    task->work();
    {
      std::lock_guard lock(handle_mutex_);
      running_ = nullptr;
    }
    last_used_ = std::chrono::steady_clock::now();
    // A cancel during the task closes the handle afterwards, so the next task reopens the device.
    if (reset_after_task_.exchange(false)) close_handle();
    {
      std::lock_guard lock(task->mutex);
      task->done = true;
    }
    task->finished.notify_all();
  }
}

std::shared_ptr<SaneSession::Task> SaneSession::submit(std::function<void()> work) {
  auto task = std::make_shared<Task>();
  task->work = std::move(work);
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(task);
  }
  queued_.notify_one();
  return task;
}

bool SaneSession::run(std::function<void()> work, std::chrono::milliseconds timeout) {
  const std::shared_ptr<Task> task = submit(std::move(work));
  {
    std::unique_lock lock(task->mutex);
    // True means only that the work finished; its outcome travels through the closure.
    if (task->finished.wait_for(lock, timeout, [&] { return task->done; })) return true;
  }
  abandon(task);
  return false;
}

void SaneSession::abandon(const std::shared_ptr<Task>& task) {
  std::unique_lock lock(task->mutex);
  // A task that finished while the timeout expired needs nothing more.
  if (task->done) return;
  task->abandoned = true;
  const bool running = task->started;
  lock.unlock();
  // A task that has not started is only flagged, and the loop skips it.
  if (running) cancel_running_scan(task.get());
}

void SaneSession::cancel_running_scan(const void* task) {
  // sane_cancel is the one SANE call meant to be made while another call on
  // the same handle blocks.
  std::lock_guard lock(handle_mutex_);
  // Once the session has moved on to another task, the cancel is ignored, so it never reaches
  // someone else's scan.
  if (running_ != task) return;
  if (handle_) sane_cancel(handle_);
  reset_after_task_ = true;
}

platform::Result<SANE_Handle> SaneSession::handle_for(const std::string& device) {
  if (!initialised_) return platform::err(initialised_.error());
  // Reusing the handle for the same device keeps the feeder's page count between tasks.
  if (handle_ && handle_device_ == device) return handle_;
  close_handle();
  SANE_Handle handle = nullptr;
  const SANE_Status status = sane_open(device.c_str(), &handle);
  if (status != SANE_STATUS_GOOD) {
    if (status == SANE_STATUS_INVAL)
      return platform::err("There is no scanner \"" + device + "\".");
    return platform::err(status_text(status));
  }
  // sane_open runs without the mutex; handle_ is already null from close_handle while it does.
  std::lock_guard lock(handle_mutex_);
  handle_ = handle;
  handle_device_ = device;
  return handle_;
}

void SaneSession::close_handle() {
  std::lock_guard lock(handle_mutex_);
  if (!handle_) return;
  sane_close(handle_);
  handle_ = nullptr;
  handle_device_.clear();
}

}  // namespace devices::sane
