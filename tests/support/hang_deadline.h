#pragma once

// A bound on a step that should end by itself but may hang on locks no time-out reaches: when the
// step has not ended within the limit, the test program ends, naming the step, so that the hang
// fails its test instead of stalling the run. Header only.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace sonvik::test {

/// Aborts the process with "hung: `what`" on the standard error stream unless destroyed within
/// `limit`.
class HangDeadline {
 public:
  HangDeadline(std::chrono::milliseconds limit, std::string what)
      : what_(std::move(what)), watcher_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!changed_.wait_for(lock, limit, [this] { return done_; })) {
            (void)std::fprintf(stderr, "hung: %s\n", what_.c_str());
            std::abort();
          }
        }) {}
  ~HangDeadline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    watcher_.join();
  }
  HangDeadline(const HangDeadline&) = delete;
  HangDeadline& operator=(const HangDeadline&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace sonvik::test
