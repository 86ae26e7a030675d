#include "dsp/path1/path1_kernels.h"
#include "dsp/path1/split_block_stages.h"

namespace sonvik {
namespace {

// First stage on bit-reversed interleaved input at `data`, split blocks out to `area` (which may
// be `data`: each group is read whole before it is written).
void FirstStageFromInterleaved(const float* data, float* area, int n, const float* twiddles) {
  if (Path1IsOddOrder(n)) {
    for (int v = 0; v < n; v += 8) {
      const float* src = data + 2 * v;
      const Path1Block y = Path1FourPoint(_mm_loadu_ps(src), _mm_loadu_ps(src + 4));
      const Path1Block z = Path1FourPoint(_mm_loadu_ps(src + 8), _mm_loadu_ps(src + 12));
      Path1Block low;
      Path1Block high;
      Path1RadixEight(y, z, &low, &high);
      Path1StoreBlock(area + 2 * v, low);
      Path1StoreBlock(area + 2 * v + 8, high);
    }
    return;
  }
  for (int v = 0; v < n; v += 16) {
    const float* src = data + 2 * v;
    Path1Block q0 = Path1FourPoint(_mm_loadu_ps(src), _mm_loadu_ps(src + 4));
    Path1Block q1 = Path1FourPoint(_mm_loadu_ps(src + 8), _mm_loadu_ps(src + 12));
    Path1Block q2 = Path1FourPoint(_mm_loadu_ps(src + 16), _mm_loadu_ps(src + 20));
    Path1Block q3 = Path1FourPoint(_mm_loadu_ps(src + 24), _mm_loadu_ps(src + 28));
    Path1Radix4(&q0, &q1, &q2, &q3, twiddles);
    float* out = area + 2 * v;
    Path1StoreBlock(out, q0);
    Path1StoreBlock(out + 8, q1);
    Path1StoreBlock(out + 16, q2);
    Path1StoreBlock(out + 24, q3);
  }
}

}  // namespace

void Radix4BlockPasses_Path1(float* data, int n, const float* twiddles, float* work,
                             int interleaveOutput) {
  // Unaligned data moves the whole computation into the aligned work area rather than running
  // every stage on unaligned loads.
  const bool inPlace = Path1IsAligned16(data);
  float* area = inPlace ? data : work;
  FirstStageFromInterleaved(data, area, n, twiddles);
  Path1LaterStages(area, n, twiddles);
  if (interleaveOutput == 1) {
    Path1InterleaveAll(area, data, n);
  } else if (!inPlace) {
    for (int v = 0; v < n; v += 4) {
      _mm_storeu_ps(data + 2 * v, _mm_load_ps(area + 2 * v));
      _mm_storeu_ps(data + 2 * v + 4, _mm_load_ps(area + 2 * v + 4));
    }
  }
}

}  // namespace sonvik
