/*
 * Counts differing bits between fingerprint blocks, exactly or as an estimate from a sub-sampled
 * reference. The estimates share SumTwoPhases, which adds up two alignments of the query in one
 * pass. For strides 4 and 8, CompareAllPhases runs the even phases through TryPhases and goes on
 * to the odd ones only when the best sum is low enough. Sums are scaled by the stride at the end,
 * so results for different strides are on the same scale.
 */
#include "storage/matching/bit_error_counter.h"

#include <cstring>

namespace sonvik {
namespace {

constexpr int kQueryWords = 256;
constexpr int kBlockWords = 512;
constexpr uint32_t kByteMask = 0xFF;

inline uint32_t BitErrors(uint32_t a, uint32_t b) {
  // The XOR leaves a 1 where the words differ: 0x0F against 0x05 gives 0x0A, two errors. The top
  // byte needs no mask, as the shift leaves just 8 bits.
  const uint32_t x = a ^ b;
  return bitCountTable[x & kByteMask] + bitCountTable[(x >> 8) & kByteMask] +
         bitCountTable[(x >> 16) & kByteMask] + bitCountTable[x >> 24];
}

// The sums of two phases of a query against a reference sub-sampled by `kStride`, in one pass.
template <int kStride>
inline void SumTwoPhases(const uint32_t* query, const uint32_t* reference, int first, int second,
                         uint32_t& firstSum, uint32_t& secondSum) {
  uint32_t a = 0;
  uint32_t b = 0;
  // With stride 4 and phase 3 the last query word read is 4 x 63 + 3 = 255, so a phase below the
  // stride stays inside the query block.
  for (int k = 0; k < kQueryWords / kStride; ++k) {
    a += BitErrors(query[kStride * k + first], reference[k]);
    b += BitErrors(query[kStride * k + second], reference[k]);
  }
  firstSum = a;
  secondSum = b;
}

// Lets each phase of `phases`, in order, replace the best only when strictly smaller.
template <int kStride, int kCount>
inline void TryPhases(const uint32_t* query, const uint32_t* reference, const int (&phases)[kCount],
                      uint32_t& best, uint32_t& bestPhase) {
  // Phases are taken in pairs, so kCount must be even or phases[i + 1] would run past the array.
  for (int i = 0; i < kCount; i += 2) {
    uint32_t first = 0;
    uint32_t second = 0;
    SumTwoPhases<kStride>(query, reference, phases[i], phases[i + 1], first, second);
    if (first < best) {
      best = first;
      bestPhase = static_cast<uint32_t>(phases[i]);
    }
    if (second < best) {
      best = second;
      bestPhase = static_cast<uint32_t>(phases[i + 1]);
    }
  }
}

// The even phases, the early exit, then the odd phases.
template <int kStride, int kHalf>
uint32_t CompareAllPhases(const uint32_t* query, const uint32_t* reference, uint32_t* phase,
                          const int (&even)[kHalf], const int (&odd)[kHalf], int32_t threshold) {
  // Larger than a sum can get (64 words x 32 bits = 2048 at stride 4), so the first phase tried
  // always replaces it.
  uint32_t best = UINT32_MAX;
  uint32_t bestPhase = 0;
  TryPhases<kStride>(query, reference, even, best, bestPhase);
  // The threshold applies to the unscaled sum: at stride 4 and the default 925, a best of 925 goes
  // on to the odd phases, while 926 stops and returns 3704. A negative threshold would turn into a
  // huge unsigned value and so disable the early exit.
  if (best <= static_cast<uint32_t>(threshold)) {
    TryPhases<kStride>(query, reference, odd, best, bestPhase);
  }
  *phase = bestPhase;
  return best * kStride;
}

}  // namespace

uint32_t CBitErrorCounter::Compare(const uint32_t* query, const uint32_t* reference,
                                   uint32_t* phase) const {
  static constexpr int kEven[] = {0, 2};
  static constexpr int kOdd[] = {1, 3};
  return CompareAllPhases<4>(query, reference, phase, kEven, kOdd, fourPhaseThreshold);
}

uint32_t CBitErrorCounter::CompareEightPhases(const uint32_t* query, const uint32_t* reference,
                                              uint32_t* phase) const {
  static constexpr int kEven[] = {0, 2, 4, 6};
  static constexpr int kOdd[] = {1, 3, 5, 7};
  return CompareAllPhases<8>(query, reference, phase, kEven, kOdd, eightPhaseThreshold);
}

// Needs no threshold, since a single pass already covers both phases. Equal sums of 100 give phase
// 0 and the result 200.
uint32_t CompareTwoPhases(const uint32_t* query, const uint32_t* reference, uint32_t* phase) {
  uint32_t first = 0;
  uint32_t second = 0;
  SumTwoPhases<2>(query, reference, 0, 1, first, second);
  *phase = second < first ? 1 : 0;
  return (second < first ? second : first) * 2;
}

uint32_t CountBitErrors(const uint32_t* a, const uint32_t* b) {
  uint32_t sum = 0;
  for (int i = 0; i < kQueryWords; ++i) sum += BitErrors(a[i], b[i]);
  return sum;
}

// The two blocks must not overlap, as memcpy requires.
void CopyFingerprintBlock(const uint32_t* from, uint32_t* to) {
  std::memcpy(to, from, kBlockWords * sizeof(uint32_t));
}

}  // namespace sonvik
