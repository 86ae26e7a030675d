// The radix-4 block passes of paths 2 to 4: every butterfly stage of a transform whose input is
// already in bit-reversed order. A first pass does the stages of length 4 and 16 (path 2 with odd
// orders: 4 and 8) on sixteen values at a time; paths 4 and 3 run the stages up to length 1024
// cache block by cache block.

#include <cstdint>

#include "dsp/sse/split_block.h"
#include "dsp/sse/vector_kernels.h"

namespace sonvik {
namespace {

// Positions p, p + 4, p + 8, p + 12 of sixteen interleaved values as one split block.
SplitBlock GatherStride4(const __m128 pairs[8], int p) {
  // pairs[2q] holds positions 4q, 4q + 1; pairs[2q + 1] holds 4q + 2, 4q + 3.
  const int half = p / 2;
  const int odd = p % 2;
  const __m128 low = odd ? _mm_shuffle_ps(pairs[half], pairs[2 + half], _MM_SHUFFLE(3, 2, 3, 2))
                         : _mm_movelh_ps(pairs[half], pairs[2 + half]);
  const __m128 high =
      odd ? _mm_shuffle_ps(pairs[4 + half], pairs[6 + half], _MM_SHUFFLE(3, 2, 3, 2))
          : _mm_movelh_ps(pairs[4 + half], pairs[6 + half]);
  return {_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)),
          _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))};
}

// The first pass over `count` positions, sixteen at a time, from interleaved `data` into the
// split blocks of `w` (which may be `data`: each sixteen are read before they are written). The
// second stage is radix-4 of length 16 with the first stage block of `table`, or radix-2 of
// length 8 with the constant eighth roots.
void FirstPass(const float* data, float* w, std::size_t count, bool eightPointSecondStage,
               const float* table) {
  for (std::size_t at = 0; at < 2 * count; at += 32) {
    __m128 pairs[8];
    for (int v = 0; v < 8; ++v) pairs[v] = _mm_loadu_ps(data + at + 4 * v);
    // Lane q of a_j is position 4q + j: the four length-4 transforms side by side.
    const Radix4Outputs quarters = Radix4(GatherStride4(pairs, 0), GatherStride4(pairs, 1),
                                          GatherStride4(pairs, 2), GatherStride4(pairs, 3));
    // Now vector q holds quarter q's transform, lane k its value k.
    SplitBlock y[4] = {quarters.out0, quarters.out1, quarters.out2, quarters.out3};
    Transpose(y);
    float* to = w + at;
    if (eightPointSecondStage) {
      StoreEightPointStage(y[0], y[1], to);
      StoreEightPointStage(y[2], y[3], to + 16);
    } else {
      StoreSixteenPointStage(y, table, to);
    }
  }
}

}  // namespace

template <class Path>
void Radix4BlockPasses(float* data, int count, const float* twiddles, float* work,
                       int interleaveOutput) {
  const std::size_t n = static_cast<std::size_t>(count);
  float* w = IsAligned16(data) ? data : work;
  const bool oddOrder = (n & 0x55555555u) == 0;
  // Path 2 gives odd orders a radix-2 step of length 8 first, so all its later stages are radix-4.
  const bool eightPoint = Path::kRadix4Layout == Radix4Layout::kRadix4Only && oddOrder;
  const std::size_t firstStageFloats = eightPoint ? 0 : Radix4StageBlockFloats(4);
  std::size_t s = eightPoint ? 8 : 16;
  const float* table = twiddles + firstStageFloats;
  std::size_t groups = n / (4 * s);
  constexpr std::size_t kBlock = Path::kCacheBlock;
  if (kBlock > 0 && n > kBlock) {
    for (std::size_t block = 0; block < n; block += kBlock) {
      FirstPass(data + 2 * block, w + 2 * block, kBlock, false, twiddles);
      table = Radix4StagesUpTo1024(w + 2 * block, kBlock, 16, twiddles + firstStageFloats);
    }
    s = 1024;
    groups = n / 4096;
  } else {
    FirstPass(data, w, n, eightPoint, twiddles);
  }
  if (interleaveOutput == 1) {
    FinishStages<ToInterleaved>(w, data, s, groups, table);
  } else {
    FinishStages<ToSplit>(w, data, s, groups, table);
  }
}

template void Radix4BlockPasses<Path2>(float*, int, const float*, float*, int);
template void Radix4BlockPasses<Path3>(float*, int, const float*, float*, int);
template void Radix4BlockPasses<Path4>(float*, int, const float*, float*, int);

}  // namespace sonvik
