#include <xmmintrin.h>

#include <cstddef>

#include "dsp/path1/large_order_route.h"
#include "dsp/sse/split_block.h"

namespace sonvik {
namespace {

// A split block of the caller's array, which needs only float alignment.
SplitBlock LoadUnaligned(const float* at) {
  return {_mm_loadu_ps(at), _mm_loadu_ps(at + 4)};
}

}  // namespace

void HalvesJoinPass_Path1(float* data, int n, const float* twiddles, int interleave) {
  const int quarter = n / 4;
  float* first = data;
  float* second = data + n;  // floats of the second half start n/2 values on
  for (int k = 0; k < n / 2; k += 4) {
    // W_n^k for the first quarter; the second reuses W_n^(k - n/4), since W^k = -i W^(k - n/4).
    const float* tw = twiddles + 2 * (k < quarter ? k : k - quarter);
    const __m128 cosine = _mm_load_ps(tw);
    const __m128 negSine = _mm_load_ps(tw + 4);
    const SplitBlock a = LoadUnaligned(first + 2 * k);
    SplitBlock t = MultiplyTwiddle(LoadUnaligned(second + 2 * k), cosine, negSine);
    if (k >= quarter) t = {t.im, _mm_sub_ps(_mm_setzero_ps(), t.re)};
    if (interleave == 1) {
      ToInterleaved::Store(first + 2 * k, Add(a, t));
      ToInterleaved::Store(second + 2 * k, Subtract(a, t));
    } else {
      ToSplit::Store(first + 2 * k, Add(a, t));
      ToSplit::Store(second + 2 * k, Subtract(a, t));
    }
  }
}

void ColumnQuadGather_Path1(const float* src, float* buffers, const float* twiddles, int direction,
                            int R, int D) {
  const bool conjugate = direction != 1;
  for (int k = 0; k < D; k += 4) {
    SplitBlock rows[4];
    for (int row = 0; row < 4; ++row) {
      const float* block = src + 2 * static_cast<std::ptrdiff_t>(R) * (k + row);
      const float* tw = twiddles + 8 * (k + row);
      __m128 negSine = _mm_load_ps(tw + 4);
      if (conjugate) negSine = _mm_sub_ps(_mm_setzero_ps(), negSine);
      rows[row] = MultiplyTwiddle(LoadUnaligned(block), _mm_load_ps(tw), negSine);
    }
    // Lane b of row k is value k of column b.
    Transpose(rows);
    for (int b = 0; b < 4; ++b) ToInterleaved::Store(buffers + 2 * D * b + 2 * k, rows[b]);
  }
}

void ColumnQuadScatter_Path1(float* dst, const float* buffers, int R, int D, int interleave) {
  for (int k = 0; k < D; k += 4) {
    SplitBlock columns[4];
    for (int b = 0; b < 4; ++b) columns[b] = LoadSplit(buffers + 2 * D * b + 2 * k);
    // Lane k of column b is value b of row k.
    Transpose(columns);
    for (int row = 0; row < 4; ++row) {
      float* out = dst + 2 * static_cast<std::ptrdiff_t>(R) * (k + row);
      if (interleave == 1) {
        ToInterleaved::Store(out, columns[row]);
      } else {
        ToSplit::Store(out, columns[row]);
      }
    }
  }
}

}  // namespace sonvik
