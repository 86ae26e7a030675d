#pragma once

// The stages that path 1's two complex transforms share, over the split blocks of
// dsp/sse/split_block.h: the four-point transforms of their fused first stages (then 8 points
// for odd orders, 16 for even ones), the radix-4 stages after them and the conversion back to
// interleaved pairs. Internal to
// dsp/path1; SSE only, with internal linkage for the reason split_block.h gives.

#include <xmmintrin.h>

#include <cstdint>

#include "dsp/sse/kernel_constants.h"
#include "dsp/sse/split_block.h"

namespace sonvik {
namespace {

constexpr std::uint32_t kPath1Sign = 0x80000000u;
// Exclusive-or masks of the four-point transform.
constexpr ConstantVector kNegateLanes1And3 = {{0, kPath1Sign, 0, kPath1Sign}};
constexpr ConstantVector kNegateLanes2And3 = {{0, 0, kPath1Sign, kPath1Sign}};
constexpr ConstantVector kNegateLanes1And2 = {{0, kPath1Sign, kPath1Sign, 0}};

/// The four-point transform of c0..c3, given interleaved as lo = [c0 c1] and hi = [c2 c3] and
/// holding x0, x2, x1, x3 of a natural-order sequence (bit-reversed order): lanes k of the result
/// are Y(k) = (c0 + c1) + (c2 + c3), (c0 - c1) - i(c2 - c3), (c0 + c1) - (c2 + c3),
/// (c0 - c1) + i(c2 - c3).
inline SplitBlock Path1FourPoint(__m128 lo, __m128 hi) {
  const __m128 negate13 = LoadConstant(kNegateLanes1And3);
  const __m128 r = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 i = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
  // [c0 + c1, c0 - c1, c2 + c3, c2 - c3]
  const __m128 pr = _mm_add_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 0, 0)),
                               _mm_xor_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 1, 1)), negate13));
  const __m128 pi = _mm_add_ps(_mm_shuffle_ps(i, i, _MM_SHUFFLE(2, 2, 0, 0)),
                               _mm_xor_ps(_mm_shuffle_ps(i, i, _MM_SHUFFLE(3, 3, 1, 1)), negate13));
  const __m128 firstR = _mm_shuffle_ps(pr, pr, _MM_SHUFFLE(1, 0, 1, 0));
  const __m128 firstI = _mm_shuffle_ps(pi, pi, _MM_SHUFFLE(1, 0, 1, 0));
  const __m128 second = _mm_shuffle_ps(pr, pi, _MM_SHUFFLE(3, 2, 3, 2));
  // Multiplying by -i or +i swaps the parts, so the second half enters with its parts crossed.
  const __m128 secondR = _mm_shuffle_ps(second, second, _MM_SHUFFLE(3, 0, 3, 0));
  const __m128 secondI = _mm_shuffle_ps(second, second, _MM_SHUFFLE(1, 2, 1, 2));
  return {_mm_add_ps(firstR, _mm_xor_ps(secondR, LoadConstant(kNegateLanes2And3))),
          _mm_add_ps(firstI, _mm_xor_ps(secondI, LoadConstant(kNegateLanes1And2)))};
}

/// Whether n = 2^m has an odd m.
inline bool Path1IsOddOrder(int n) {
  return (static_cast<std::uint32_t>(n) & 0xAAAAAAAAu) != 0;
}

/// The radix-4 stages that follow the fused first stage, up to length n, in place over the n
/// values of `area`. The table holds one section per stage length: 16, 64, 256, 1024 for even m,
/// 32, 128, 512 for odd m; the first stage of even orders has already used the section of length
/// 16.
inline void Path1LaterStages(float* area, int n, const float* twiddles) {
  std::size_t quarter = 8;
  const float* section = twiddles;
  if (!Path1IsOddOrder(n)) {
    section += Radix4StageBlockFloats(4);
    quarter = 16;
  }
  const std::size_t count = static_cast<std::size_t>(n);
  for (; 4 * quarter <= count; quarter *= 4) {
    Radix4Stage<ToWorkArray>(area, area, quarter, count / (4 * quarter), section);
    section += Radix4StageBlockFloats(quarter);
  }
}

/// Converts the n values of `area` (split blocks, 16-byte aligned) into interleaved pairs in
/// `dst`, which may be `area` itself.
inline void Path1InterleaveAll(const float* area, float* dst, int n) {
  for (int v = 0; v < n; v += 4) ToInterleaved::Store(dst + 2 * v, LoadSplit(area + 2 * v));
}

}  // namespace
}  // namespace sonvik
