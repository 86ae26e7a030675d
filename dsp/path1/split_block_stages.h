#pragma once

// The building blocks that path 1's complex transforms share: split-block loads and stores, the
// fused first stages and the radix-4 stage over split blocks. Internal to dsp/path1; SSE only.
//
// A split block is four consecutive complex values stored as their four real parts, then their
// four imaginary parts; it covers the same 32 bytes as the four values interleaved.

#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace sonvik {

/// One split block in registers: lane k of `re` and `im` is complex value k of the block.
struct Path1Block {
  __m128 re;
  __m128 im;
};

inline __m128 Path1Constant(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                            std::uint32_t w3) {
  const std::uint32_t words[4] = {w0, w1, w2, w3};
  float lanes[4];
  std::memcpy(lanes, words, sizeof lanes);
  return _mm_loadu_ps(lanes);
}

inline constexpr std::uint32_t kPath1Sign = 0x80000000u;
inline constexpr std::uint32_t kPath1One = 0x3F800000u;
// One unit in the last place above the single nearest sqrt(1/2); the radix-8 stage uses it.
inline constexpr std::uint32_t kPath1RootHalf = 0x3F3504F4u;
inline constexpr std::uint32_t kPath1MinusRootHalf = kPath1RootHalf | kPath1Sign;
inline constexpr std::uint32_t kPath1MinusOne = kPath1One | kPath1Sign;

inline bool Path1IsAligned16(const void* p) {
  return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0;
}
inline bool Path1IsAligned8(const void* p) {
  return (reinterpret_cast<std::uintptr_t>(p) & 7u) == 0;
}

inline Path1Block Path1LoadBlock(const float* p) {
  return {_mm_load_ps(p), _mm_load_ps(p + 4)};
}
inline void Path1StoreBlock(float* p, Path1Block b) {
  _mm_store_ps(p, b.re);
  _mm_store_ps(p + 4, b.im);
}

inline Path1Block Path1Add(Path1Block x, Path1Block y) {
  return {_mm_add_ps(x.re, y.re), _mm_add_ps(x.im, y.im)};
}
inline Path1Block Path1Sub(Path1Block x, Path1Block y) {
  return {_mm_sub_ps(x.re, y.re), _mm_sub_ps(x.im, y.im)};
}

/// x times the twiddles (u + i v), lane by lane; v holds the stored negated sines.
inline Path1Block Path1Mul(Path1Block x, __m128 u, __m128 v) {
  return {_mm_sub_ps(_mm_mul_ps(x.re, u), _mm_mul_ps(x.im, v)),
          _mm_add_ps(_mm_mul_ps(x.im, u), _mm_mul_ps(x.re, v))};
}

/// The four-point transform of c0..c3, given interleaved as lo = [c0 c1] and hi = [c2 c3] and
/// holding x0, x2, x1, x3 of a natural-order sequence (bit-reversed order): lanes k of the result
/// are Y(k) = (c0 + c1) + (c2 + c3), (c0 - c1) - i(c2 - c3), (c0 + c1) - (c2 + c3),
/// (c0 - c1) + i(c2 - c3).
inline Path1Block Path1FourPoint(__m128 lo, __m128 hi) {
  const __m128 negate13 = Path1Constant(0, kPath1Sign, 0, kPath1Sign);
  const __m128 negate23 = Path1Constant(0, 0, kPath1Sign, kPath1Sign);
  const __m128 negate12 = Path1Constant(0, kPath1Sign, kPath1Sign, 0);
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
  return {_mm_add_ps(firstR, _mm_xor_ps(secondR, negate23)),
          _mm_add_ps(firstI, _mm_xor_ps(secondI, negate12))};
}

/// The radix-8 first stage of odd orders: from two four-point transforms Y (of c0..c3) and Z (of
/// c4..c7), X(k) = Y(k) + W8^k Z(k) into `low` and X(k + 4) = Y(k) - W8^k Z(k) into `high`.
inline void Path1RadixEight(Path1Block y, Path1Block z, Path1Block* low, Path1Block* high) {
  // cos(2 pi k/8) and -sin(2 pi k/8) for k = 0 to 3.
  const __m128 cosine = Path1Constant(kPath1One, kPath1RootHalf, 0, kPath1MinusRootHalf);
  const __m128 negSine = Path1Constant(0, kPath1MinusRootHalf, kPath1MinusOne, kPath1MinusRootHalf);
  const Path1Block t = Path1Mul(z, cosine, negSine);
  *low = Path1Add(y, t);
  *high = Path1Sub(y, t);
}

/// The radix-4 butterfly on four consecutive k of quarters q0..q3 with the 24 twiddle floats of
/// their group (W^k, W^2k, W^3k). The second quarter takes the squared twiddle and the third the
/// first power, because the sub-transforms lie in bit-reversed order.
inline void Path1Radix4(Path1Block* q0, Path1Block* q1, Path1Block* q2, Path1Block* q3,
                        const float* tw) {
  const Path1Block a = *q0;
  const Path1Block b = Path1Mul(*q1, _mm_load_ps(tw + 8), _mm_load_ps(tw + 12));
  const Path1Block c = Path1Mul(*q2, _mm_load_ps(tw), _mm_load_ps(tw + 4));
  const Path1Block d = Path1Mul(*q3, _mm_load_ps(tw + 16), _mm_load_ps(tw + 20));
  const Path1Block apb = Path1Add(a, b);
  const Path1Block amb = Path1Sub(a, b);
  const Path1Block cpd = Path1Add(c, d);
  const Path1Block cmd = Path1Sub(c, d);
  *q0 = Path1Add(apb, cpd);
  *q2 = Path1Sub(apb, cpd);
  *q1 = {_mm_add_ps(amb.re, cmd.im), _mm_sub_ps(amb.im, cmd.re)};
  *q3 = {_mm_sub_ps(amb.re, cmd.im), _mm_add_ps(amb.im, cmd.re)};
}

/// One radix-4 stage of length `length` over the n values of `area` (split blocks, in place);
/// `section` is the stage's section of the radix-4 table, read anew for every group.
inline void Path1Radix4Stage(float* area, int n, int length, const float* section) {
  const int quarterFloats = length / 2;  // L/4 values, two floats each
  for (int base = 0; base < n; base += length) {
    float* group = area + 2 * base;
    const float* tw = section;
    for (int k = 0; k < length / 4; k += 4, tw += 24) {
      float* p0 = group + 2 * k;
      Path1Block q0 = Path1LoadBlock(p0);
      Path1Block q1 = Path1LoadBlock(p0 + quarterFloats);
      Path1Block q2 = Path1LoadBlock(p0 + 2 * quarterFloats);
      Path1Block q3 = Path1LoadBlock(p0 + 3 * quarterFloats);
      Path1Radix4(&q0, &q1, &q2, &q3, tw);
      Path1StoreBlock(p0, q0);
      Path1StoreBlock(p0 + quarterFloats, q1);
      Path1StoreBlock(p0 + 2 * quarterFloats, q2);
      Path1StoreBlock(p0 + 3 * quarterFloats, q3);
    }
  }
}

/// Whether n = 2^m has an odd m.
inline bool Path1IsOddOrder(int n) {
  return (static_cast<std::uint32_t>(n) & 0xAAAAAAAAu) != 0;
}

/// The radix-4 stages that follow the fused first stage, up to length n. The table holds one
/// section per stage length: 16, 64, 256, 1024 for even m, 32, 128, 512 for odd m; the first stage
/// of even orders has already used the section of length 16.
inline void Path1LaterStages(float* area, int n, const float* twiddles) {
  int length = 32;
  const float* section = twiddles;
  if (!Path1IsOddOrder(n)) {
    section += 24;  // 3L/2 floats of the section of length 16
    length = 64;
  }
  for (; length <= n; length *= 4) {
    Path1Radix4Stage(area, n, length, section);
    section += 3 * length / 2;
  }
}

/// Stores split block `b` into `dst` as four interleaved pairs.
inline void Path1StoreInterleaved(float* dst, Path1Block b, bool aligned) {
  const __m128 lo = _mm_unpacklo_ps(b.re, b.im);
  const __m128 hi = _mm_unpackhi_ps(b.re, b.im);
  if (aligned) {
    _mm_store_ps(dst, lo);
    _mm_store_ps(dst + 4, hi);
  } else {
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), lo);
    _mm_storeh_pi(reinterpret_cast<__m64*>(dst + 2), lo);
    _mm_storel_pi(reinterpret_cast<__m64*>(dst + 4), hi);
    _mm_storeh_pi(reinterpret_cast<__m64*>(dst + 6), hi);
  }
}

/// Converts the n values of `area` (split blocks, 16-byte aligned) into interleaved pairs in
/// `dst`, which may be `area` itself.
inline void Path1InterleaveAll(const float* area, float* dst, int n) {
  const bool aligned = Path1IsAligned16(dst);
  for (int v = 0; v < n; v += 4) {
    Path1StoreInterleaved(dst + 2 * v, Path1LoadBlock(area + 2 * v), aligned);
  }
}

}  // namespace sonvik
