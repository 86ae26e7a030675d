#include <xmmintrin.h>

#include "dsp/path1/path1_kernels.h"
#include "dsp/path1/split_block_stages.h"

namespace sonvik {

void ScaleFloats_Path1(float scale, float* data, int count) {
  const __m128 factor = _mm_set1_ps(scale);
  // From the end: single values down to a 16-byte boundary, then eight at a time with aligned
  // vectors, then whatever is left at the front.
  float* p = data + (count > 0 ? count : 0);
  int left = count;
  while (left > 0) {
    if (left >= 8 && Path1IsAligned16(p)) {
      p -= 8;
      left -= 8;
      _mm_store_ps(p, _mm_mul_ps(_mm_load_ps(p), factor));
      _mm_store_ps(p + 4, _mm_mul_ps(_mm_load_ps(p + 4), factor));
    } else {
      --p;
      --left;
      _mm_store_ss(p, _mm_mul_ss(_mm_load_ss(p), factor));
    }
  }
}

}  // namespace sonvik
