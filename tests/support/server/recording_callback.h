#pragma once

// A server callback that records what it is given, for the tests to wait for and inspect.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "server/protocol/fingerprint_reply_message_with_meta_data.h"
#include "server/server_callback.h"

namespace sonvik::test {

class RecordingCallback : public CServerCallback {
 public:
  /// Runs on the callback thread before each identification is recorded, e.g. to hold it up.
  std::function<void()> beforeIdentification;
  /// The same before each loss is recorded.
  std::function<void()> beforeLoss;

  int OnIdentification(const CFingerprintReplyMessageWithMetaData& reply) override {
    if (beforeIdentification) {
      beforeIdentification();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.push_back(reply);
    changed_.notify_all();
    return 0;
  }

  int OnConnectionLost() override {
    if (beforeLoss) {
      beforeLoss();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++losses_;
    changed_.notify_all();
    return 0;
  }

  /// Waits until at least `count` replies were recorded; false when `timeout` passed first.
  bool WaitForReplies(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return replies_.size() >= count; });
  }
  bool WaitForLosses(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return losses_ >= count; });
  }

  std::vector<CFingerprintReplyMessageWithMetaData> Replies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return replies_;
  }
  int Losses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return losses_;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.clear();
    losses_ = 0;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<CFingerprintReplyMessageWithMetaData> replies_;
  int losses_ = 0;
};

}  // namespace sonvik::test
