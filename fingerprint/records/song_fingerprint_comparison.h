#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonvik {

/// The result of comparing a query fingerprint with a reference block by block: for each query
/// block, the best-matching offset in the reference's sub-fingerprints and its bit error rate.
/// The record owns both arrays and copies deeply. A record serves one thread at a time.
class CSongFingerprintComparison {
 public:
  /// No arrays, block count 0.
  CSongFingerprintComparison() = default;
  CSongFingerprintComparison(const CSongFingerprintComparison&) = default;
  CSongFingerprintComparison& operator=(const CSongFingerprintComparison&) = default;
  CSongFingerprintComparison(CSongFingerprintComparison&&) noexcept = default;
  CSongFingerprintComparison& operator=(CSongFingerprintComparison&&) noexcept = default;
  ~CSongFingerprintComparison();

  /// Replaces both arrays by `blockCount` zero entries each (none for a count of 0 or below).
  /// Throws std::bad_alloc when they cannot be allocated, leaving the record empty.
  void Reset(int32_t blockCount);

  /// The arrays hold GetBlockCount() entries each, null when the count is 0. Valid until the next
  /// Reset or assignment, or the record's destruction.
  int32_t* GetOffsets() { return offsets_.empty() ? nullptr : offsets_.data(); }
  const int32_t* GetOffsets() const { return offsets_.empty() ? nullptr : offsets_.data(); }
  float* GetBitErrorRates() { return bitErrorRates_.empty() ? nullptr : bitErrorRates_.data(); }
  const float* GetBitErrorRates() const {
    return bitErrorRates_.empty() ? nullptr : bitErrorRates_.data();
  }
  int32_t GetBlockCount() const { return blockCount_; }

 private:
  std::vector<int32_t> offsets_;
  std::vector<float> bitErrorRates_;
  int32_t blockCount_ = 0;
};

}  // namespace sonvik
