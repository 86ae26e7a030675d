#pragma once

// Helpers of the FFT tests: running on a chosen processor path, owning a set-up, and the limits
// that decide each path's routes.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "dsp/real_fft.h"

namespace sonvik {

/// Sets `processorPath` for the scope's lifetime.
class PathScope {
 public:
  explicit PathScope(int path) : previous_(processorPath.load()) { processorPath.store(path); }
  ~PathScope() { processorPath.store(previous_); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  int previous_;
};

/// A set-up created on the current path, freed on the same path at the end of the scope.
class ScopedSetup {
 public:
  ScopedSetup(int order, int scaleFlag = FftNoScale, int hint = 2) {
    status_ = RealFftCreate(&setup_, order, scaleFlag, hint);
  }
  ~ScopedSetup() {
    if (setup_ != nullptr) RealFftFree(setup_);
  }
  ScopedSetup(const ScopedSetup&) = delete;
  ScopedSetup& operator=(const ScopedSetup&) = delete;

  FftStatus status() const { return status_; }
  RealFftSetup* get() const { return setup_; }
  const RealFftSetup* operator->() const { return setup_; }

  /// A work buffer of the size the set-up asks for.
  std::vector<unsigned char> Buffer() const {
    int size = -1;
    EXPECT_EQ(RealFftGetBufferSize(setup_, &size), FftOk);
    return std::vector<unsigned char>(static_cast<std::size_t>(size));
  }

 private:
  RealFftSetup* setup_ = nullptr;
  FftStatus status_;
};

inline constexpr int kPaths[] = {0, 1, 2, 3, 4};

/// B of each path: the largest half-length order one radix-4 table covers. Orders up to B + 1
/// have their own tables; the single-call route runs to B (path 1: 9, path 0: none).
inline constexpr int kTableOrderLimit[kProcessorPathCount] = {10, 10, 15, 16, 17};

inline int LargestTableOrder(int path) {
  return kTableOrderLimit[path] + 1;
}

/// The smallest order of each path's large-order route.
inline int FirstLargeOrder(int path) {
  return kTableOrderLimit[path] + 2;
}

/// The largest order whose set-up can be made; 29 and 30 give FftOutOfMemory.
inline constexpr int kLargestOrder = 28;

}  // namespace sonvik
