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
SplitBlock FourPointAt(const float* const quarters[4], std::uint32_t e) {
  return Path1FourPoint(LoadPair(quarters[0] + e, quarters[2] + e),
                        LoadPair(quarters[1] + e, quarters[3] + e));
}

}  // namespace

void ComplexFftSingleCall_Path1(const float* src, float* dst, int n, const float* twiddles,
                                const std::uint32_t* indexTable, float* work) {
  float* area = (src != dst && IsAligned16(dst)) ? dst : work;
  // Each index-table word is the float offset of a bit-reversed position within a quarter of src.
  const float* const quarters[4] = {src, src + n / 2, src + n, src + 3 * n / 2};
  if (Path1IsOddOrder(n)) {
    for (int g = 0; g < n / 8; ++g) {
      StoreEightPointStage(FourPointAt(quarters, indexTable[2 * g]),
                           FourPointAt(quarters, indexTable[2 * g + 1]), area + 16 * g);
    }
  } else {
    for (int g = 0; g < n / 16; ++g) {
      const SplitBlock q[4] = {FourPointAt(quarters, indexTable[4 * g]),
                               FourPointAt(quarters, indexTable[4 * g + 1]),
                               FourPointAt(quarters, indexTable[4 * g + 2]),
                               FourPointAt(quarters, indexTable[4 * g + 3])};
      StoreSixteenPointStage(q, twiddles, area + 32 * g);
    }
  }
  Path1LaterStages(area, n, twiddles);
  Path1InterleaveAll(area, dst, n);
}

}  // namespace sonvik
