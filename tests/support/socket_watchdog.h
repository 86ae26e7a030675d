#pragma once

// A bound on a call that should return by itself: when it has not within the limit, the socket it
// waits on is shut down both ways, so that a wait that its time-out failed to bound ends the round
// instead of the test.

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sonvik::test {

/// Shuts `handle` down both ways unless destroyed within `limit`.
class SocketWatchdog {
 public:
  SocketWatchdog(int handle, std::chrono::milliseconds limit)
      : thread_([this, handle, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!changed_.wait_for(lock, limit, [this] { return done_; })) {
            ::shutdown(handle, SHUT_RDWR);
          }
        }) {}
  ~SocketWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  SocketWatchdog(const SocketWatchdog&) = delete;
  SocketWatchdog& operator=(const SocketWatchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace sonvik::test
