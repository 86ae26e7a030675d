#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonvik {

/// A run of fingerprint blocks of 2048 bytes each: kBlockWords u32 words per block, the first
/// kSubFingerprintsPerBlock holding consecutive sub-fingerprints and the rest 0. The list owns its
/// words and copies deeply. A list serves one thread at a time.
class CFingerprintBlockList {
 public:
  static constexpr uint32_t kBlockWords = 512;
  static constexpr uint32_t kBlockBytes = kBlockWords * 4;
  static constexpr uint32_t kSubFingerprintsPerBlock = 256;

  /// No words, count 0.
  CFingerprintBlockList() = default;
  CFingerprintBlockList(const CFingerprintBlockList&) = default;
  CFingerprintBlockList& operator=(const CFingerprintBlockList&) = default;
  CFingerprintBlockList(CFingerprintBlockList&&) noexcept = default;
  CFingerprintBlockList& operator=(CFingerprintBlockList&&) noexcept = default;
  virtual ~CFingerprintBlockList();

  /// Frees the words; the count becomes 0.
  void Clear();

  /// Replaces the words by `count` blocks of zero words. Throws std::bad_alloc when they cannot be
  /// allocated, leaving the list empty.
  void Reset(uint32_t count);

  /// count x kBlockWords words, null when the count is 0. Valid until the next Clear, Reset or
  /// assignment, or the list's destruction.
  uint32_t* GetWords() { return words_.empty() ? nullptr : words_.data(); }
  const uint32_t* GetWords() const { return words_.empty() ? nullptr : words_.data(); }
  uint32_t GetCount() const { return count_; }

 private:
  std::vector<uint32_t> words_;
  uint32_t count_ = 0;
};

}  // namespace sonvik
