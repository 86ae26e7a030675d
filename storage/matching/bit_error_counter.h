#pragma once

#include <array>
#include <cstdint>

namespace sonvik {

/// Entry i is the number of set bits of the byte value i. The comparison kernels count the bit
/// errors of a word as four lookups in it.
inline constexpr std::array<uint32_t, 256> bitCountTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < table.size(); ++i) {
    table[i] = (i & 1) + table[i / 2];
  }
  return table;
}();

/// Estimates the bit errors between a query block of 256 sub-fingerprints and a run of a
/// reference sub-sampled by 4 (or 8), at each phase of the query against the reference, and keeps
/// the best. Positions that are hopeless after the even phases are given up early.
///
/// A plain value with two constants; any thread may use its own or a shared one.
class CBitErrorCounter {
 public:
  /// Both thresholds come from kThresholdBase shifted right by log2 of the number of phases.
  static constexpr int32_t kThresholdBase = 3700;

  CBitErrorCounter() = default;

  /// Phase a (0..3) sums the bit errors of query word 4k + a against `reference` word k, for
  /// k = 0..63. Phases 0 and 2 are summed first; when the better of them is above
  /// fourPhaseThreshold, it is returned at once. Otherwise phases 1 and 3 may replace it, each only
  /// when strictly smaller, so ties prefer 0, 2, 1, 3. Returns the best sum times 4 (the estimate
  /// for the 256 words) and stores its phase in `phase`.
  uint32_t Compare(const uint32_t* query, const uint32_t* reference, uint32_t* phase) const;

  /// As Compare for a reference sub-sampled by 8: query word 8k + a against reference word k,
  /// k = 0..31, phases 0, 2, 4, 6 first, eightPhaseThreshold, then 1, 3, 5, 7; the best times 8.
  uint32_t CompareEightPhases(const uint32_t* query, const uint32_t* reference,
                              uint32_t* phase) const;

  int32_t fourPhaseThreshold = kThresholdBase >> 2;   ///< 925: 45 % of the 2048 bits compared
  int32_t eightPhaseThreshold = kThresholdBase >> 3;  ///< 462
};

/// For a reference sub-sampled by 2: query word 2k + a against reference word k, k = 0..127, at
/// phases 0 and 1; the smaller sum times 2, phase 1 only when strictly smaller.
uint32_t CompareTwoPhases(const uint32_t* query, const uint32_t* reference, uint32_t* phase);

/// The bit errors between words 0-255 of two blocks, word by word.
uint32_t CountBitErrors(const uint32_t* a, const uint32_t* b);

/// Copies the 512 words of a block.
void CopyFingerprintBlock(const uint32_t* from, uint32_t* to);

}  // namespace sonvik
