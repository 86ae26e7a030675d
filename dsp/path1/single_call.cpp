#include "dsp/path1/path1_kernels.h"
#include "dsp/path1/split_block_stages.h"

namespace sonvik {
namespace {

// Two complex values, the first at `a` and the second at `b`, as one interleaved vector.
__m128 LoadPair(const float* a, const float* b) {
  const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a));
  return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(b));
}

// The four-point transform of the values at float offset `e` of the four quarters: S0, S2, S1,
// S3 in this order are the bit-reversed neighbours of one quadruple.
Path1Block FourPointAt(const float* const quarters[4], std::uint32_t e) {
  return Path1FourPoint(LoadPair(quarters[0] + e, quarters[2] + e),
                        LoadPair(quarters[1] + e, quarters[3] + e));
}

}  // namespace

void ComplexFftSingleCall_Path1(const float* src, float* dst, int n, const float* twiddles,
                                const std::uint32_t* indexTable, float* work) {
  float* area = (src != dst && Path1IsAligned16(dst)) ? dst : work;
  // Each index-table word is the float offset of a bit-reversed position within a quarter of src.
  const float* const quarters[4] = {src, src + n / 2, src + n, src + 3 * n / 2};
  if (Path1IsOddOrder(n)) {
    for (int g = 0; g < n / 8; ++g) {
      const Path1Block y = FourPointAt(quarters, indexTable[2 * g]);
      const Path1Block z = FourPointAt(quarters, indexTable[2 * g + 1]);
      Path1Block low;
      Path1Block high;
      Path1RadixEight(y, z, &low, &high);
      Path1StoreBlock(area + 16 * g, low);
      Path1StoreBlock(area + 16 * g + 8, high);
    }
  } else {
    for (int g = 0; g < n / 16; ++g) {
      Path1Block q0 = FourPointAt(quarters, indexTable[4 * g]);
      Path1Block q1 = FourPointAt(quarters, indexTable[4 * g + 1]);
      Path1Block q2 = FourPointAt(quarters, indexTable[4 * g + 2]);
      Path1Block q3 = FourPointAt(quarters, indexTable[4 * g + 3]);
      Path1Radix4(&q0, &q1, &q2, &q3, twiddles);
      float* out = area + 32 * g;
      Path1StoreBlock(out, q0);
      Path1StoreBlock(out + 8, q1);
      Path1StoreBlock(out + 16, q2);
      Path1StoreBlock(out + 24, q3);
    }
  }
  Path1LaterStages(area, n, twiddles);
  Path1InterleaveAll(area, dst, n);
}

}  // namespace sonvik
