#pragma once

// The tables that a set-up computes once and every transform only reads: the quarter sine table
// (a temporary of creation, the only place where sines and cosines are evaluated), the two forms
// of the half-length permutation, and the twiddle tables of the radix-4 passes, the radix-2
// passes and the real-spectrum recombination. Every twiddle value is a quarter-sine entry or its
// negation, so all paths and all tables of one order agree on the values they share.
//
// Notation: N = 2^order is the set-up's real length; m, n = 2^m the complex transform a table
// serves (3 <= m <= order - 1); K = n/4; rev(i) reverses the lowest m - 2 bits of i.
//
// Each builder fills memory that its caller allocated, starting on a 16-byte boundary, and returns
// the next position: the start plus the table's extent (a multiple of 16 bytes, stated with each),
// where a following table of the same block may begin. Builders neither allocate, fail nor check.
// They are pure functions of their arguments: any thread.

#include <cstddef>
#include <cstdint>

#include "dsp/path_traits.h"

namespace sonvik {

/// The smallest multiple of 16 not below `bytes`.
constexpr std::size_t RoundUp16(std::size_t bytes) {
  return (bytes + 15) & ~std::size_t{15};
}

/// N/4 + 1 floats, s[i] = sin(2 pi i/N): the sine of the double-precision angle i (2 pi/N) up to
/// i = N/8, the cosine of the mirrored angle above, each rounded once. Extent r16(N + 4).
float* BuildQuarterSineTable(int order, float* sine);

/// K + 1 words: word i = 2 rev(i), the float offset of complex value rev(i); word K = 0.
/// Extent r16(4K + 4).
std::uint32_t* BuildBitReversalTable(int m, std::uint32_t* table);

/// K + 1 words: the pairs (4i, 4 rev(i)) with i < rev(i) in increasing i, a 0 (which also stands
/// for the fixed point 0), the other fixed points 4i in decreasing i, and a final 0.
/// Extent r16(4K + 4).
std::uint32_t* BuildSwapPairList(int m, std::uint32_t* table);

/// The radix-4 twiddle table of `Path` for the transform of order m, from the quarter sine table
/// of `order`. Paths 4 and 3: stage blocks L = 16, 64, ..., 4^floor(m/2), then a radix-2 stage
/// block of length n for odd m. Paths 2 and 1: stage blocks from L = 16 (even m) or 32 (odd m) up
/// to n. Path 0: n/4 + 1 records c(k), z(k), c(2k), z(2k), c(3k), z(3k) for L = n.
/// Extent 8n (0 for n = 8) on paths 4 to 1, r16(24 (n/4 + 1)) on path 0.
template <class Path>
float* BuildRadix4Twiddles(int m, const float* sine, int order, float* table);

/// The radix-2 twiddle table of the split-halves route of order m. Paths 4, 3, 2, 0: n/4 pairs
/// (cos, -sin) of 2 pi k/n, extent r16(2n). Path 1: per level L = n, n/2, ..., 2^11 the L/4 values
/// of 2 pi k/L in groups of four cosines then four negated sines, extent r16(4n).
template <class Path>
float* BuildRadix2Twiddles(int m, const float* sine, int order, float* table);

/// The recombination's N/2 floats A(k) = 0.5 cos(2 pi k/N) and B(k) = 0.5 - 0.5 sin(2 pi k/N),
/// laid out by Path::kRealSplitLayout. Extent r16(2N).
template <class Path>
float* BuildRealSplitTwiddles(int order, const float* sine, float* table);

/// The same layout with cos(2 pi k/N) and -sin(2 pi k/N). Extent r16(2N).
template <class Path>
float* BuildRealSplitCompanionTable(int order, const float* sine, float* table);

/// cos and -sin of 2 pi a/L taken from the quarter sine table of a longer transform, with the
/// negations a table's path prescribes.
class TwiddleAngles {
 public:
  /// A stage of `stageLength` L (a power of two, 4 <= L <= N) over the quarter sine table of
  /// `order`.
  TwiddleAngles(const float* sine, int order, std::size_t stageLength, Negation negation);
  /// c(a) = cos(2 pi a/L), for 0 <= a < L.
  float Cos(std::size_t a) const;
  /// z(a) = -sin(2 pi a/L), for 0 <= a < L.
  float NegSin(std::size_t a) const;

 private:
  float Negate(float value) const;
  float Entry(std::size_t quarterIndex) const { return sine_[quarterIndex * stride_]; }

  const float* sine_;
  std::size_t quarter_;  // Q = L/4
  std::size_t stride_;   // N/L
  Negation negation_;
};

/// Writes, for the four indices a = power (first + lane), lane 0 to 3, the four values c(a) and
/// then the four values z(a): the grouping that the vector kernels load as two aligned vectors.
/// Returns the position after the eight floats.
float* WriteTwiddleRuns(const TwiddleAngles& angles, std::size_t first, std::size_t power,
                        float* out);

}  // namespace sonvik
