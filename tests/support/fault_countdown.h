#pragma once

// The counting behind a test's fault seam: armed with n, it lets n questions pass and fails the
// next one, then none until it is armed again. It allocates nothing and is constant-initialised,
// so a replaced global allocator may ask it from the program's first allocation on, on any thread.

#include <atomic>

namespace sonvik::test {

class FaultCountdown {
 public:
  /// Lets `passing` questions pass and fails the one after; negative: fails none.
  void Arm(long passing) { left_ = passing; }

  /// Fails no more questions. Returns how many were still to pass: negative once the failure came
  /// or when it was not armed.
  long Disarm() { return left_.exchange(-1); }

  /// The question of the seam: true for the one question that is to fail.
  bool ShouldFail() {
    long left = left_.load();
    while (left >= 0) {
      if (left_.compare_exchange_weak(left, left - 1)) {
        if (left > 0) return false;
        injected_ = true;
        return true;
      }
    }
    return false;
  }

  /// True once a question failed since the last ForgetInjected.
  bool Injected() const { return injected_; }
  void ForgetInjected() { injected_ = false; }

 private:
  std::atomic<long> left_{-1};
  std::atomic<bool> injected_{false};
};

}  // namespace sonvik::test
