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
      StoreEightPointStage(Path1FourPoint(_mm_loadu_ps(src), _mm_loadu_ps(src + 4)),
                           Path1FourPoint(_mm_loadu_ps(src + 8), _mm_loadu_ps(src + 12)),
                           area + 2 * v);
    }
    return;
  }
  for (int v = 0; v < n; v += 16) {
    const float* src = data + 2 * v;
    const SplitBlock q[4] = {Path1FourPoint(_mm_loadu_ps(src), _mm_loadu_ps(src + 4)),
                             Path1FourPoint(_mm_loadu_ps(src + 8), _mm_loadu_ps(src + 12)),
                             Path1FourPoint(_mm_loadu_ps(src + 16), _mm_loadu_ps(src + 20)),
                             Path1FourPoint(_mm_loadu_ps(src + 24), _mm_loadu_ps(src + 28))};
    StoreSixteenPointStage(q, twiddles, area + 2 * v);
  }
}

}  // namespace

void Radix4BlockPasses_Path1(float* data, int n, const float* twiddles, float* work,
                             int interleaveOutput) {
  // Unaligned data moves the whole computation into the aligned work area rather than running
  // every stage on unaligned loads.
  const bool inPlace = IsAligned16(data);
  float* area = inPlace ? data : work;
  FirstStageFromInterleaved(data, area, n, twiddles);
  Path1LaterStages(area, n, twiddles);
  if (interleaveOutput == 1) {
    Path1InterleaveAll(area, data, n);
  } else if (!inPlace) {
    for (int v = 0; v < n; v += 4) ToSplit::Store(data + 2 * v, LoadSplit(area + 2 * v));
  }
}

}  // namespace sonvik
