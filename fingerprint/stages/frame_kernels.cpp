#include "fingerprint/stages/frame_kernels.h"

#include <emmintrin.h>

namespace sonvik {
namespace {

constexpr int kValues = 32;

// Four lane bits of a movemask, lane 0 lowest, turned so that lane 0 lands highest: index k of a
// group of four maps to bit 3 - k, as bit 31 - k of a word.
constexpr uint8_t kReversedNibble[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                         0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

uint32_t PlaceGroup(int movemask, int group) {
  return static_cast<uint32_t>(kReversedNibble[movemask]) << (kValues - 4 - 4 * group);
}

void MultiplyRun(const float* a, const float* b, int32_t count, float* out) {
  int32_t j = 0;
  for (; j + 4 <= count; j += 4) {
    _mm_storeu_ps(out + j, _mm_mul_ps(_mm_loadu_ps(a + j), _mm_loadu_ps(b + j)));
  }
  for (; j < count; ++j) out[j] = a[j] * b[j];
}

}  // namespace

void WindowRing(const float* ring, int32_t index, const float* window, int32_t n, float* frame) {
  // The oldest sample sits at the write index: the ring's tail, then its head.
  const int32_t tail = n - index;
  MultiplyRun(ring + index, window, tail, frame);
  MultiplyRun(ring, window + tail, index, frame + tail);
}

void PowerSpectrum(const float* packed, int32_t n, int32_t first, int32_t end, float* power) {
  const int32_t half = n / 2;
  if (first == 0) {
    power[0] = static_cast<float>(static_cast<double>(packed[0]) * packed[0]);
    first = 1;
  }
  if (end == half + 1) {
    power[half] = static_cast<float>(static_cast<double>(packed[1]) * packed[1]);
    end = half;
  }
  int32_t k = first;
  for (; k + 4 <= end; k += 4) {
    // Four bins: the real and the imaginary parts apart, squared in double, then added.
    const __m128 x0 = _mm_loadu_ps(packed + 2 * k);
    const __m128 x1 = _mm_loadu_ps(packed + 2 * k + 4);
    const __m128 re = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128d reLow = _mm_cvtps_pd(re);
    const __m128d reHigh = _mm_cvtps_pd(_mm_movehl_ps(re, re));
    const __m128d imLow = _mm_cvtps_pd(im);
    const __m128d imHigh = _mm_cvtps_pd(_mm_movehl_ps(im, im));
    const __m128 low = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(reLow, reLow), _mm_mul_pd(imLow, imLow)));
    const __m128 high =
        _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(reHigh, reHigh), _mm_mul_pd(imHigh, imHigh)));
    _mm_storeu_ps(power + k, _mm_movelh_ps(low, high));
  }
  for (; k < end; ++k) {
    const double re = packed[2 * k];
    const double im = packed[2 * k + 1];
    power[k] = static_cast<float>(re * re + im * im);
  }
}

uint32_t SignBits(const float* d) {
  uint32_t word = 0;
  const __m128 zero = _mm_setzero_ps();
  for (int group = 0; group < kValues / 4; ++group) {
    word |= PlaceGroup(_mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(d + 4 * group), zero)), group);
  }
  return word;
}

uint32_t WeakBitMask(const float* d, int32_t count) {
  // The picks of the selection are the values in ascending order of (|d[k]|, k); |d[k]| is among
  // the first `count` exactly when its rank, the number of values before it in that order, is
  // below `count`. Value j comes before k when |d[j]| <= |d[k]| for j < k and when
  // |d[j]| < |d[k]| for j > k.
  constexpr int kGroups = kValues / 4;
  const __m128 absolute = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 magnitude[kGroups];
  float scalar[kValues];
  for (int g = 0; g < kGroups; ++g) {
    magnitude[g] = _mm_and_ps(_mm_loadu_ps(d + 4 * g), absolute);
    _mm_storeu_ps(scalar + 4 * g, magnitude[g]);
  }
  // Lanes before lane l, for values of the same group as k.
  const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
  const __m128i limit = _mm_set1_epi32(count);
  uint32_t mask = 0;
  for (int kg = 0; kg < kGroups; ++kg) {
    __m128i rank[4];
    for (int lane = 0; lane < 4; ++lane) {
      const __m128 m = _mm_set1_ps(scalar[4 * kg + lane]);
      const __m128 before = _mm_castsi128_ps(_mm_cmplt_epi32(lanes, _mm_set1_epi32(lane)));
      __m128i r = _mm_setzero_si128();
      for (int g = 0; g < kg; ++g) {
        r = _mm_sub_epi32(r, _mm_castps_si128(_mm_cmple_ps(magnitude[g], m)));
      }
      const __m128 own = _mm_or_ps(_mm_and_ps(before, _mm_cmple_ps(magnitude[kg], m)),
                                   _mm_andnot_ps(before, _mm_cmplt_ps(magnitude[kg], m)));
      r = _mm_sub_epi32(r, _mm_castps_si128(own));
      for (int g = kg + 1; g < kGroups; ++g) {
        r = _mm_sub_epi32(r, _mm_castps_si128(_mm_cmplt_ps(magnitude[g], m)));
      }
      rank[lane] = r;
    }
    // Sum each lane's four partial counts: transpose, then add.
    const __m128i t0 = _mm_unpacklo_epi32(rank[0], rank[1]);
    const __m128i t1 = _mm_unpacklo_epi32(rank[2], rank[3]);
    const __m128i t2 = _mm_unpackhi_epi32(rank[0], rank[1]);
    const __m128i t3 = _mm_unpackhi_epi32(rank[2], rank[3]);
    const __m128i ranks =
        _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1)),
                      _mm_add_epi32(_mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)));
    mask |= PlaceGroup(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(ranks, limit))), kg);
  }
  return mask;
}

}  // namespace sonvik
