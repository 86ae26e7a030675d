#include <xmmintrin.h>

#include <cstddef>

#include "dsp/path1/large_order_route.h"
#include "dsp/path1/split_block_stages.h"

namespace sonvik {
namespace {

__m128 Load(const float* p, bool aligned) {
  return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
}
void Store(float* p, __m128 v, bool aligned) {
  if (aligned) {
    _mm_store_ps(p, v);
  } else {
    _mm_storeu_ps(p, v);
  }
}

// Four columns of four rows: lane b of row vector k becomes lane k of column vector b.
void Transpose(__m128& v0, __m128& v1, __m128& v2, __m128& v3) {
  _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
}

}  // namespace

void HalvesJoinPass_Path1(float* data, int n, const float* twiddles, int interleave) {
  const int quarter = n / 4;
  const bool aligned = Path1IsAligned16(data);
  float* first = data;
  float* second = data + n;  // floats of the second half start n/2 values on
  for (int k = 0; k < n / 2; k += 4) {
    // W_n^k for the first quarter; the second reuses W_n^(k - n/4), since W^k = -i W^(k - n/4).
    const float* tw = twiddles + 2 * (k < quarter ? k : k - quarter);
    const __m128 cosine = _mm_load_ps(tw);
    const __m128 negSine = _mm_load_ps(tw + 4);
    const Path1Block a = {Load(first + 2 * k, aligned), Load(first + 2 * k + 4, aligned)};
    const Path1Block b = {Load(second + 2 * k, aligned), Load(second + 2 * k + 4, aligned)};
    Path1Block t = Path1Mul(b, cosine, negSine);
    if (k >= quarter) t = {t.im, _mm_sub_ps(_mm_setzero_ps(), t.re)};
    const Path1Block sum = Path1Add(a, t);
    const Path1Block difference = Path1Sub(a, t);
    if (interleave == 1) {
      Path1StoreInterleaved(first + 2 * k, sum, aligned);
      Path1StoreInterleaved(second + 2 * k, difference, aligned);
    } else {
      Store(first + 2 * k, sum.re, aligned);
      Store(first + 2 * k + 4, sum.im, aligned);
      Store(second + 2 * k, difference.re, aligned);
      Store(second + 2 * k + 4, difference.im, aligned);
    }
  }
}

void ColumnQuadGather_Path1(const float* src, float* buffers, const float* twiddles, int direction,
                            int R, int D) {
  const bool aligned = Path1IsAligned16(src);
  const bool conjugate = direction != 1;
  for (int k = 0; k < D; k += 4) {
    __m128 re[4];
    __m128 im[4];
    for (int row = 0; row < 4; ++row) {
      const float* block = src + 2 * static_cast<std::ptrdiff_t>(R) * (k + row);
      const float* tw = twiddles + 8 * (k + row);
      const Path1Block x = {Load(block, aligned), Load(block + 4, aligned)};
      __m128 negSine = _mm_load_ps(tw + 4);
      if (conjugate) negSine = _mm_sub_ps(_mm_setzero_ps(), negSine);
      const Path1Block product = Path1Mul(x, _mm_load_ps(tw), negSine);
      re[row] = product.re;
      im[row] = product.im;
    }
    // Lane b of row k is value k of column b.
    Transpose(re[0], re[1], re[2], re[3]);
    Transpose(im[0], im[1], im[2], im[3]);
    for (int b = 0; b < 4; ++b) {
      float* column = buffers + 2 * D * b + 2 * k;
      _mm_store_ps(column, _mm_unpacklo_ps(re[b], im[b]));
      _mm_store_ps(column + 4, _mm_unpackhi_ps(re[b], im[b]));
    }
  }
}

void ColumnQuadScatter_Path1(float* dst, const float* buffers, int R, int D, int interleave) {
  for (int k = 0; k < D; k += 4) {
    __m128 re[4];
    __m128 im[4];
    for (int b = 0; b < 4; ++b) {
      const float* block = buffers + 2 * D * b + 2 * k;
      re[b] = _mm_load_ps(block);
      im[b] = _mm_load_ps(block + 4);
    }
    // Lane k of column b is value b of row k.
    Transpose(re[0], re[1], re[2], re[3]);
    Transpose(im[0], im[1], im[2], im[3]);
    for (int row = 0; row < 4; ++row) {
      float* out = dst + 2 * static_cast<std::ptrdiff_t>(R) * (k + row);
      if (interleave == 1) {
        Path1StoreInterleaved(out, {re[row], im[row]}, false);
      } else {
        _mm_storel_pi(reinterpret_cast<__m64*>(out), re[row]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(out + 2), re[row]);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), im[row]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(out + 6), im[row]);
      }
    }
  }
}

}  // namespace sonvik
