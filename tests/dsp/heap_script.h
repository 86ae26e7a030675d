#pragma once

// A heap under AlignedAlloc that counts requests, fails a chosen one and tracks what is live, so
// that a test can fail every allocation of an operation in turn and see that nothing leaks.

#include <cstddef>
#include <cstdlib>
#include <set>
#include <vector>

#include "dsp/aligned_memory.h"

namespace sonvik {

class CHeapScript {
 public:
  /// Installs the script for the object's lifetime; requests succeed until FailRequest is set.
  CHeapScript() : previous_(InstallHeapHooks({&Allocate, &Release})) { current_ = this; }
  ~CHeapScript() {
    InstallHeapHooks(previous_);
    current_ = nullptr;
  }
  CHeapScript(const CHeapScript&) = delete;
  CHeapScript& operator=(const CHeapScript&) = delete;

  /// Request number `index` (counting from 0 after the last Reset) fails; -1 fails none.
  void FailRequest(int index) { failAt_ = index; }
  void Reset() {
    requests_ = 0;
    releases_ = 0;
    sizes_.clear();
  }
  int requests() const { return requests_; }
  int releases() const { return releases_; }
  std::size_t live() const { return live_.size(); }
  /// Bytes of the latest request.
  std::size_t lastRequest() const { return lastRequest_; }
  /// Bytes of every request since the last Reset, in order.
  const std::vector<std::size_t>& sizes() const { return sizes_; }

 private:
  static void* Allocate(std::size_t bytes) {
    CHeapScript& self = *current_;
    self.lastRequest_ = bytes;
    self.sizes_.push_back(bytes);
    if (self.requests_++ == self.failAt_) return nullptr;
    void* raw = std::malloc(bytes);
    if (raw != nullptr) self.live_.insert(raw);
    return raw;
  }
  static void Release(void* raw) {
    CHeapScript& self = *current_;
    ++self.releases_;
    self.live_.erase(raw);
    std::free(raw);
  }

  static inline CHeapScript* current_ = nullptr;
  HeapHooks previous_;
  int failAt_ = -1;
  int requests_ = 0;
  int releases_ = 0;
  std::size_t lastRequest_ = 0;
  std::vector<std::size_t> sizes_;
  std::set<void*> live_;
};

}  // namespace sonvik
