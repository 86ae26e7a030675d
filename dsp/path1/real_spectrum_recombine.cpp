#include <xmmintrin.h>

#include "dsp/path1/path1_kernels.h"
#include "dsp/sse/split_block.h"

namespace sonvik {
namespace {

constexpr int kForward = 1;
constexpr ConstantVector kSignOfLane0 = {{0x80000000u, 0, 0, 0}};

// Value k (a + i c) with its partner j = n - k (b + i d) and the table's A(k), B(k), lane by lane:
// forward, or as the inverse pre-processing with p = A (c + d) - B (a - b),
// q = B (c + d) + A (a - b), X(k) = (a + p) + i (c - q) and X(j) = (b - p) + i (d - q).
RecombinedLanes Recombine(__m128 a, __m128 b, __m128 c, __m128 d, __m128 weightA, __m128 weightB,
                          bool forward) {
  if (forward) return RecombineForward(a, b, c, d, weightA, weightB);
  const __m128 sum = _mm_add_ps(c, d);
  const __m128 diff = _mm_sub_ps(a, b);
  const __m128 p = _mm_sub_ps(_mm_mul_ps(weightA, sum), _mm_mul_ps(weightB, diff));
  const __m128 q = _mm_add_ps(_mm_mul_ps(weightB, sum), _mm_mul_ps(weightA, diff));
  return {_mm_add_ps(a, p), _mm_sub_ps(c, q), _mm_sub_ps(b, p), _mm_sub_ps(d, q)};
}

// One value k with its partner, in lane 0 alone.
void RecombineOne(float* zk, float* zj, float tableA, float tableB, bool forward) {
  const RecombinedLanes x =
      Recombine(_mm_load_ss(zk), _mm_load_ss(zj), _mm_load_ss(zk + 1), _mm_load_ss(zj + 1),
                _mm_set_ss(tableA), _mm_set_ss(tableB), forward);
  _mm_store_ss(zk, x.reK);
  _mm_store_ss(zk + 1, x.imK);
  _mm_store_ss(zj, x.reJ);
  _mm_store_ss(zj + 1, x.imJ);
}

// Four k = 4g+1 .. 4g+4 at once with their partners n-k, which lie in memory in the opposite
// order. In the last group the fourth k is n/2, its own partner: `skipLast` keeps that lane's
// results from being stored.
void RecombineFour(float* data, int n, int k, const float* table, bool forward, bool skipLast) {
  float* fwd = data + 2 * k;
  float* back = data + 2 * (n - k - 3);  // partners of k+3, k+2, k+1, k in this order
  const __m128 f0 = _mm_loadu_ps(fwd);
  const __m128 f1 = _mm_loadu_ps(fwd + 4);
  const __m128 p0 = _mm_loadu_ps(back);      // partners of k+3, k+2
  const __m128 p1 = _mm_loadu_ps(back + 4);  // partners of k+1, k
  const RecombinedLanes x = Recombine(_mm_shuffle_ps(f0, f1, _MM_SHUFFLE(2, 0, 2, 0)),
                                      _mm_shuffle_ps(p1, p0, _MM_SHUFFLE(0, 2, 0, 2)),
                                      _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 1, 3, 1)),
                                      _mm_shuffle_ps(p1, p0, _MM_SHUFFLE(1, 3, 1, 3)),
                                      _mm_load_ps(table), _mm_load_ps(table + 4), forward);
  const __m128 k01 = _mm_unpacklo_ps(x.reK, x.imK);
  const __m128 k23 = _mm_unpackhi_ps(x.reK, x.imK);
  // Partner lanes back into memory order: [j1 j0] and [j3 j2].
  const __m128 j01 = _mm_unpacklo_ps(x.reJ, x.imJ);
  const __m128 j23 = _mm_unpackhi_ps(x.reJ, x.imJ);
  const __m128 back1 = _mm_shuffle_ps(j01, j01, _MM_SHUFFLE(1, 0, 3, 2));
  const __m128 back0 = _mm_shuffle_ps(j23, j23, _MM_SHUFFLE(1, 0, 3, 2));
  _mm_storeu_ps(fwd, k01);
  _mm_storeu_ps(back + 4, back1);
  if (skipLast) {
    _mm_storel_pi(reinterpret_cast<__m64*>(fwd + 4), k23);
    _mm_storeh_pi(reinterpret_cast<__m64*>(back + 2), back0);
  } else {
    _mm_storeu_ps(fwd + 4, k23);
    _mm_storeu_ps(back, back0);
  }
}

}  // namespace

void RealSpectrumRecombine_Path1(float* data, int n, int mode, const float* realSplit) {
  const bool forward = mode == kForward;
  if (n <= 1) return;
  if (n == 4) {
    // N = 8 keeps plain (A, B) pairs from k = 0; k = 1 is the only value with a partner.
    RecombineOne(data + 2, data + 6, realSplit[2], realSplit[3], forward);
  } else if (n >= 8) {
    for (int k = 1; k < n / 2; k += 4, realSplit += 8) {
      RecombineFour(data, n, k, realSplit, forward, k + 4 == n / 2 + 1);
    }
  }
  // X(N/4) is the conjugate of z(n/2): its sign bit is flipped, so +0 becomes -0.
  if (forward) {
    float* im = data + n + 1;
    _mm_store_ss(im, _mm_xor_ps(_mm_load_ss(im), LoadConstant(kSignOfLane0)));
  }
}

}  // namespace sonvik
