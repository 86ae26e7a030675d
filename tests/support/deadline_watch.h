#pragma once

// A thread that acts when a step that should end by itself has not ended within its limit, the
// common part of HangDeadline and SocketWatchdog. Header only.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace sonvik::test {

/// Runs `onExpiry`, on a thread of its own, unless destroyed within `limit`; the destructor waits
/// for that thread.
class DeadlineWatch {
 public:
  DeadlineWatch(std::chrono::milliseconds limit, std::function<void()> onExpiry)
      : onExpiry_(std::move(onExpiry)), thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!changed_.wait_for(lock, limit, [this] { return done_; })) onExpiry_();
        }) {}
  ~DeadlineWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

 private:
  std::function<void()> onExpiry_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace sonvik::test
