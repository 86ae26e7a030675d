#pragma once

#include <cstdint>
#include <vector>

namespace sonvik {

/// Keeps every n-th sub-fingerprint of the two streams of a fingerprint, for the sub-sampled
/// columns of the song database and for the comparison's reference. Owns the two thinned streams
/// until the next Init or Clear, or its destruction. One object is used by one thread at a time.
class CFingerprintSubSampler {
 public:
  CFingerprintSubSampler() = default;
  CFingerprintSubSampler(const CFingerprintSubSampler&) = delete;
  CFingerprintSubSampler& operator=(const CFingerprintSubSampler&) = delete;
  ~CFingerprintSubSampler() = default;

  /// Frees both thinned streams, then thins each input stream (little-endian u32 words, lengths
  /// in bytes, any alignment) with step = denominator / numerator (truncated): word i of the
  /// result is input word i x step, for the (length / 4) / step whole steps; the words after the
  /// last whole step are dropped. Each result is reported as its bytes and byte length in the two
  /// out arguments of its stream and stays valid until the next Init or Clear, or destruction.
  ///
  /// Returns false when the numerator lies outside 1 to denominator (no out argument touched), or
  /// when a result's memory cannot be had (the out arguments of that stream and of the 6-second
  /// stream after it untouched).
  bool Init(const uint8_t* threeSecond, uint32_t threeSecondLength, const uint8_t*& threeSecondOut,
            uint32_t& threeSecondOutLength, const uint8_t* sixSecond, uint32_t sixSecondLength,
            const uint8_t*& sixSecondOut, uint32_t& sixSecondOutLength, int32_t numerator,
            int32_t denominator);

  /// Frees both thinned streams.
  void Clear();

 private:
  std::vector<uint32_t> threeSecond_;
  std::vector<uint32_t> sixSecond_;
};

}  // namespace sonvik
