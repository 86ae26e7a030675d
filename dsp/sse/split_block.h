#pragma once

// The arithmetic that the vector kernels of paths 1 to 4 share, over split blocks (four real
// parts, then four imaginary parts, of four consecutive complex values): the radix-4 butterfly,
// the twiddle multiply, the stage loops, the scaling walk and the recombination of one group.
// Everything here is SSE; nothing needs SSE2, so path 1, which may use SSE and MMX alone, runs the
// same code as paths 2 to 4.
//
// Every operation is single precision, in the order the comments give; a product is rounded
// before it enters a sum, so the results are the same on every SSE processor.
//
// The definitions have internal linkage: each source compiles its own copy with the instruction
// sets of its path, and the linker never lets a path-1 source call a copy built for SSE2.

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "dsp/sse/kernel_constants.h"

namespace sonvik {
namespace {

/// Whether `address` lies on a 16-byte boundary, where aligned vector loads and stores may be used.
inline bool IsAligned16(const void* address) {
  return reinterpret_cast<std::uintptr_t>(address) % 16 == 0;
}

struct SplitBlock {
  __m128 re;
  __m128 im;
};

inline __m128 LoadConstant(const ConstantVector& constant) {
  return _mm_load_ps(reinterpret_cast<const float*>(constant.lane));
}

/// Split blocks inside the passes start on 16-byte boundaries.
inline SplitBlock LoadSplit(const float* at) {
  return {_mm_load_ps(at), _mm_load_ps(at + 4)};
}

inline void StoreSplit(float* at, SplitBlock value) {
  _mm_store_ps(at, value.re);
  _mm_store_ps(at + 4, value.im);
}

inline SplitBlock Add(SplitBlock a, SplitBlock b) {
  return {_mm_add_ps(a.re, b.re), _mm_add_ps(a.im, b.im)};
}

inline SplitBlock Subtract(SplitBlock a, SplitBlock b) {
  return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)};
}

/// z times the twiddle (u, v) = (cos, -sin): (re u - im v, im u + re v).
inline SplitBlock MultiplyTwiddle(SplitBlock z, __m128 u, __m128 v) {
  return {_mm_sub_ps(_mm_mul_ps(z.re, u), _mm_mul_ps(z.im, v)),
          _mm_add_ps(_mm_mul_ps(z.im, u), _mm_mul_ps(z.re, v))};
}

/// The twiddles of four butterflies: four cosines, then four negated sines, 16-byte aligned.
inline SplitBlock MultiplyTwiddle(SplitBlock z, const float* twiddle) {
  return MultiplyTwiddle(z, _mm_load_ps(twiddle), _mm_load_ps(twiddle + 4));
}

struct Radix4Outputs {
  SplitBlock out0, out1, out2, out3;
};

/// The radix-4 butterfly on a0 (sub-transform of residue 0), a1 (residue 2), a2 (residue 1) and
/// a3 (residue 3), as bit reversal orders them: out1 = t1 - i t3, out3 = t1 + i t3.
inline Radix4Outputs Radix4(SplitBlock a0, SplitBlock a1, SplitBlock a2, SplitBlock a3) {
  const SplitBlock t0 = Add(a0, a1);
  const SplitBlock t1 = Subtract(a0, a1);
  const SplitBlock t2 = Add(a2, a3);
  const SplitBlock t3 = Subtract(a2, a3);
  return {Add(t0, t2),
          {_mm_add_ps(t1.re, t3.im), _mm_sub_ps(t1.im, t3.re)},
          Subtract(t0, t2),
          {_mm_sub_ps(t1.re, t3.im), _mm_add_ps(t1.im, t3.re)}};
}

/// The same butterfly on vectors of two interleaved complex values each, four butterflies at a
/// time being two such vectors. i t3 is formed by swapping parts and flipping signs, which gives
/// the same bits as the separate sums and differences.
inline void Radix4Interleaved(__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128 out[4]) {
  const __m128 t0 = _mm_add_ps(a0, a1);
  const __m128 t1 = _mm_sub_ps(a0, a1);
  const __m128 t2 = _mm_add_ps(a2, a3);
  const __m128 t3 = _mm_sub_ps(a2, a3);
  // (-Im t3, Re t3) = i t3 for both values.
  const __m128 iT3 =
      _mm_xor_ps(_mm_shuffle_ps(t3, t3, _MM_SHUFFLE(2, 3, 0, 1)), LoadConstant(negateLanes0And2));
  out[0] = _mm_add_ps(t0, t2);
  out[1] = _mm_sub_ps(t1, iT3);
  out[2] = _mm_sub_ps(t0, t2);
  out[3] = _mm_add_ps(t1, iT3);
}

/// An 8-point stage on two 4-point transforms Y and Z: X(k) = Y(k) + W8^k Z(k) and
/// X(k + 4) = Y(k) - W8^k Z(k) with the constant eighth roots, stored as two split blocks at `out`.
inline void StoreEightPointStage(SplitBlock y, SplitBlock z, float* out) {
  const SplitBlock t =
      MultiplyTwiddle(z, LoadConstant(eighthRootCos), LoadConstant(eighthRootNegSin));
  StoreSplit(out, Add(y, t));
  StoreSplit(out + 8, Subtract(y, t));
}

/// The radix-4 stage of length 16 on four 4-point transforms, the quarters of one group, with the
/// stage block of length 16 (`twiddles`), stored as four split blocks at `out`.
inline void StoreSixteenPointStage(const SplitBlock (&quarter)[4], const float* twiddles,
                                   float* out) {
  const Radix4Outputs y =
      Radix4(quarter[0], MultiplyTwiddle(quarter[1], twiddles + 8),
             MultiplyTwiddle(quarter[2], twiddles), MultiplyTwiddle(quarter[3], twiddles + 16));
  StoreSplit(out, y.out0);
  StoreSplit(out + 8, y.out1);
  StoreSplit(out + 16, y.out2);
  StoreSplit(out + 24, y.out3);
}

/// Lane k of block b becomes lane b of block k, in the real and in the imaginary parts.
inline void Transpose(SplitBlock (&value)[4]) {
  _MM_TRANSPOSE4_PS(value[0].re, value[1].re, value[2].re, value[3].re);
  _MM_TRANSPOSE4_PS(value[0].im, value[1].im, value[2].im, value[3].im);
}

/// Four vectors of two interleaved values each (values p and p + 1 of outputs 0 to 3) as the
/// split blocks of output position p (`first`) and of p + 1 (`second`).
inline void InterleavedToSplit(const __m128 value[4], SplitBlock& first, SplitBlock& second) {
  const __m128 low01 = _mm_unpacklo_ps(value[0], value[1]);
  const __m128 low23 = _mm_unpacklo_ps(value[2], value[3]);
  const __m128 high01 = _mm_unpackhi_ps(value[0], value[1]);
  const __m128 high23 = _mm_unpackhi_ps(value[2], value[3]);
  first = {_mm_movelh_ps(low01, low23), _mm_movehl_ps(low23, low01)};
  second = {_mm_movelh_ps(high01, high23), _mm_movehl_ps(high23, high01)};
}

/// Where a stage puts its results: back into the aligned working array as split blocks, or,
/// in the last stage, into the caller's array at float alignment, interleaved or split.
struct ToWorkArray {
  static void Store(float* at, SplitBlock value) { StoreSplit(at, value); }
};
struct ToInterleaved {
  static void Store(float* at, SplitBlock value) {
    _mm_storeu_ps(at, _mm_unpacklo_ps(value.re, value.im));
    _mm_storeu_ps(at + 4, _mm_unpackhi_ps(value.re, value.im));
  }
};
struct ToSplit {
  static void Store(float* at, SplitBlock value) {
    _mm_storeu_ps(at, value.re);
    _mm_storeu_ps(at + 4, value.im);
  }
};

/// One twiddled radix-4 stage of length 4s over `groups` consecutive groups of 4s values, read
/// from `in` (split blocks) and stored through Output at the same positions of `out`, which may
/// be `in`: each butterfly reads its four inputs before it writes. `table` is the stage block:
/// per four butterflies k, the runs c(k), z(k), c(2k), z(2k), c(3k), z(3k). The theta pair goes
/// with the input at +2s and the 2 theta pair with the input at +s.
template <class Output>
inline void Radix4Stage(const float* in, float* out, std::size_t s, std::size_t groups,
                        const float* table) {
  for (std::size_t g = 0; g < groups; ++g) {
    const float* from = in + 8 * s * g;
    float* to = out + 8 * s * g;
    for (std::size_t k = 0; k < s; k += 4) {
      const float* twiddle = table + 6 * k;
      const Radix4Outputs y = Radix4(
          LoadSplit(from + 2 * k), MultiplyTwiddle(LoadSplit(from + 2 * (k + s)), twiddle + 8),
          MultiplyTwiddle(LoadSplit(from + 2 * (k + 2 * s)), twiddle),
          MultiplyTwiddle(LoadSplit(from + 2 * (k + 3 * s)), twiddle + 16));
      Output::Store(to + 2 * k, y.out0);
      Output::Store(to + 2 * (k + s), y.out1);
      Output::Store(to + 2 * (k + 2 * s), y.out2);
      Output::Store(to + 2 * (k + 3 * s), y.out3);
    }
  }
}

/// The radix-2 stage of length 2s over one group: b = y[k + s] times the pair of 2 pi k/(2s),
/// y[k] + b and y[k] - b. `table` holds, per four k, four cosines and four negated sines.
template <class Output>
inline void Radix2Stage(const float* in, float* out, std::size_t s, const float* table) {
  for (std::size_t k = 0; k < s; k += 4) {
    const SplitBlock a = LoadSplit(in + 2 * k);
    const SplitBlock b = MultiplyTwiddle(LoadSplit(in + 2 * (k + s)), table + 2 * k);
    Output::Store(out + 2 * k, Add(a, b));
    Output::Store(out + 2 * (k + s), Subtract(a, b));
  }
}

/// Floats in one radix-4 stage block of length 4s.
constexpr std::size_t Radix4StageBlockFloats(std::size_t s) {
  return 6 * s;
}

/// The twiddled radix-4 stages of quarter length `s` up to 256 (stage lengths up to 1024) over the
/// `count` values at `w`, with the stage blocks from `table` on. Returns the table position after
/// the last stage block read. Paths 4 and 3 run these one cache block at a time.
inline const float* Radix4StagesUpTo1024(float* w, std::size_t count, std::size_t s,
                                         const float* table) {
  for (; s <= 256; s *= 4) {
    Radix4Stage<ToWorkArray>(w, w, s, count / (4 * s), table);
    table += Radix4StageBlockFloats(s);
  }
  return table;
}

/// The remaining stages from quarter length `s` with `groups` groups: twiddled radix-4 stages in
/// `w` while two or more groups are left, then the last stage into `out` through Output, radix-4
/// for one group of 4s values and radix-2 for none (the transform is then 2s long).
template <class Output>
inline void FinishStages(float* w, float* out, std::size_t s, std::size_t groups,
                         const float* table) {
  for (; groups >= 2; groups /= 4) {
    Radix4Stage<ToWorkArray>(w, w, s, groups, table);
    table += Radix4StageBlockFloats(s);
    s *= 4;
  }
  if (groups == 1) {
    Radix4Stage<Output>(w, out, s, 1, table);
  } else {
    Radix2Stage<Output>(w, out, s, table);
  }
}

/// Multiplies each of the first `count` floats of `data` by `scale`, one rounding each, walking
/// from the last value down: single values while the end of what is left is off a 16-byte
/// boundary or fewer than eight are left, else eight at a time as two aligned vectors. Nothing
/// for a count of 0 or less; no float outside the `count` is touched.
inline void ScaleFloatsFromTheEnd(float scale, float* data, int count) {
  if (count <= 0) return;
  const __m128 factor = _mm_set1_ps(scale);
  float* end = data + count;
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    if (!IsAligned16(end) || left < 8) {
      --end;
      --left;
      _mm_store_ss(end, _mm_mul_ss(_mm_load_ss(end), factor));
      continue;
    }
    end -= 8;
    left -= 8;
    _mm_store_ps(end, _mm_mul_ps(_mm_load_ps(end), factor));
    _mm_store_ps(end + 4, _mm_mul_ps(_mm_load_ps(end + 4), factor));
  }
}

/// The recombination's results for four values k at once, lane by lane: X(k) and X(j) of the
/// partner j = n - k.
struct RecombinedLanes {
  __m128 reK, imK, reJ, imJ;
};

/// The forward recombination of Z(k) = a + i c with its partner Z(j) = b + i d and the table's
/// A(k), B(k): p = a - b, q = c + d, s = A q + B p, t = B q - A p; X(k) = (b + s) + i (t - d) and
/// X(j) = (a - s) + i (t - c).
inline RecombinedLanes RecombineForward(__m128 a, __m128 b, __m128 c, __m128 d, __m128 weightA,
                                        __m128 weightB) {
  const __m128 p = _mm_sub_ps(a, b);
  const __m128 q = _mm_add_ps(c, d);
  const __m128 s = _mm_add_ps(_mm_mul_ps(weightA, q), _mm_mul_ps(weightB, p));
  const __m128 t = _mm_sub_ps(_mm_mul_ps(weightB, q), _mm_mul_ps(weightA, p));
  return {_mm_add_ps(b, s), _mm_sub_ps(t, d), _mm_sub_ps(a, s), _mm_sub_ps(t, c)};
}

}  // namespace
}  // namespace sonvik
