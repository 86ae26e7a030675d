#include <xmmintrin.h>

#include "dsp/path1/path1_kernels.h"
#include "dsp/path1/split_block_stages.h"

namespace sonvik {
namespace {

constexpr int kForward = 1;

// One value k with its partner j = n - k, forward (z(k) = (b + P) + i(Q - d),
// z(j) = (a - P) + i(Q - c)) or as the inverse pre-processing. Scalar SSE, as the vector lanes do.
void RecombineOne(float* zk, float* zj, float tableA, float tableB, bool forward) {
  const __m128 a = _mm_load_ss(zk);
  const __m128 c = _mm_load_ss(zk + 1);
  const __m128 b = _mm_load_ss(zj);
  const __m128 d = _mm_load_ss(zj + 1);
  const __m128 ta = _mm_set_ss(tableA);
  const __m128 tb = _mm_set_ss(tableB);
  const __m128 sum = _mm_add_ss(c, d);
  const __m128 diff = _mm_sub_ss(a, b);
  if (forward) {
    const __m128 p = _mm_add_ss(_mm_mul_ss(ta, sum), _mm_mul_ss(tb, diff));
    const __m128 q = _mm_sub_ss(_mm_mul_ss(tb, sum), _mm_mul_ss(ta, diff));
    _mm_store_ss(zk, _mm_add_ss(b, p));
    _mm_store_ss(zk + 1, _mm_sub_ss(q, d));
    _mm_store_ss(zj, _mm_sub_ss(a, p));
    _mm_store_ss(zj + 1, _mm_sub_ss(q, c));
  } else {
    const __m128 p = _mm_sub_ss(_mm_mul_ss(ta, sum), _mm_mul_ss(tb, diff));
    const __m128 q = _mm_add_ss(_mm_mul_ss(tb, sum), _mm_mul_ss(ta, diff));
    _mm_store_ss(zk, _mm_add_ss(a, p));
    _mm_store_ss(zk + 1, _mm_sub_ss(c, q));
    _mm_store_ss(zj, _mm_sub_ss(b, p));
    _mm_store_ss(zj + 1, _mm_sub_ss(d, q));
  }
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
  const __m128 a = _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 c = _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 b = _mm_shuffle_ps(p1, p0, _MM_SHUFFLE(0, 2, 0, 2));
  const __m128 d = _mm_shuffle_ps(p1, p0, _MM_SHUFFLE(1, 3, 1, 3));
  const __m128 ta = _mm_load_ps(table);
  const __m128 tb = _mm_load_ps(table + 4);
  const __m128 sum = _mm_add_ps(c, d);
  const __m128 diff = _mm_sub_ps(a, b);
  __m128 kr;
  __m128 ki;
  __m128 jr;
  __m128 ji;
  if (forward) {
    const __m128 p = _mm_add_ps(_mm_mul_ps(ta, sum), _mm_mul_ps(tb, diff));
    const __m128 q = _mm_sub_ps(_mm_mul_ps(tb, sum), _mm_mul_ps(ta, diff));
    kr = _mm_add_ps(b, p);
    ki = _mm_sub_ps(q, d);
    jr = _mm_sub_ps(a, p);
    ji = _mm_sub_ps(q, c);
  } else {
    const __m128 p = _mm_sub_ps(_mm_mul_ps(ta, sum), _mm_mul_ps(tb, diff));
    const __m128 q = _mm_add_ps(_mm_mul_ps(tb, sum), _mm_mul_ps(ta, diff));
    kr = _mm_add_ps(a, p);
    ki = _mm_sub_ps(c, q);
    jr = _mm_sub_ps(b, p);
    ji = _mm_sub_ps(d, q);
  }
  const __m128 k01 = _mm_unpacklo_ps(kr, ki);
  const __m128 k23 = _mm_unpackhi_ps(kr, ki);
  // Partner lanes back into memory order: [j1 j0] and [j3 j2].
  const __m128 j01 = _mm_unpacklo_ps(jr, ji);
  const __m128 j23 = _mm_unpackhi_ps(jr, ji);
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
    _mm_store_ss(im, _mm_xor_ps(_mm_load_ss(im), Path1Constant(kPath1Sign, 0, 0, 0)));
  }
}

}  // namespace sonvik
