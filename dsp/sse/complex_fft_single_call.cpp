// The single-call complex transform of paths 2 to 4: the bit reversal fused into the first stage,
// twiddled radix-4 stages in split blocks, and a last stage that writes the interleaved result.

#include <cstdint>

#include "dsp/sse/split_block.h"
#include "dsp/sse/vector_kernels.h"

namespace sonvik {
namespace {

// n = 8: E, the transform of the even values, and O, of the odd ones, then X[k] = E[k] + b and
// X[k + 4] = E[k] - b with b = O[k] W8^k. Every input is read before anything is written.
void EightPoint(const float* src, float* dst) {
  const __m128 pair01 = _mm_loadu_ps(src);
  const __m128 pair23 = _mm_loadu_ps(src + 4);
  const __m128 pair45 = _mm_loadu_ps(src + 8);
  const __m128 pair67 = _mm_loadu_ps(src + 12);
  // One butterfly on (x0, x4, x2, x6) and one on (x1, x5, x3, x7), side by side.
  __m128 out[4];
  Radix4Interleaved(pair01, pair45, pair23, pair67, out);
  SplitBlock even;
  SplitBlock odd;
  InterleavedToSplit(out, even, odd);
  const SplitBlock b =
      MultiplyTwiddle(odd, LoadConstant(eighthRootCos), LoadConstant(eighthRootNegSin));
  ToInterleaved::Store(dst, Add(even, b));
  ToInterleaved::Store(dst + 8, Subtract(even, b));
}

// The first stage of length 4. Group q transforms x[j], x[j + n/2], x[j + n/4], x[j + 3n/4] with
// j = rev(q) into positions 4q to 4q + 3. Group q + n/8 has j + 1, so one 16-byte load from each
// quarter serves both; word 2q of the table is that j.
void FirstStageRadix4(const float* src, float* work, std::size_t n,
                      const std::uint32_t* permutation) {
  for (std::size_t t = 0; t < n / 8; ++t) {
    const float* x = src + 2 * std::size_t{permutation[2 * t]};
    __m128 out[4];
    Radix4Interleaved(_mm_loadu_ps(x), _mm_loadu_ps(x + n), _mm_loadu_ps(x + n / 2),
                      _mm_loadu_ps(x + 3 * n / 2), out);
    SplitBlock first;
    SplitBlock second;
    InterleavedToSplit(out, first, second);
    StoreSplit(work + 8 * t, first);
    StoreSplit(work + 8 * (t + n / 8), second);
  }
}

// Path 2's first stage of length 8 for odd orders: for h with j = rev(h) over m - 3 bits, A
// transforms x[j + 2r n/8] and B x[j + (2r + 1) n/8] (r = 0 to 3); positions 8h + k receive
// A[k] + B[k] W8^k and 8h + 4 + k receive A[k] - B[k] W8^k. h + n/16 has j + 1.
void FirstStageRadix8(const float* src, float* work, std::size_t n,
                      const std::uint32_t* permutation) {
  for (std::size_t t = 0; t < n / 16; ++t) {
    const float* x = src + 2 * std::size_t{permutation[4 * t]};
    __m128 outA[4];
    __m128 outB[4];
    Radix4Interleaved(_mm_loadu_ps(x), _mm_loadu_ps(x + n), _mm_loadu_ps(x + n / 2),
                      _mm_loadu_ps(x + 3 * n / 2), outA);
    Radix4Interleaved(_mm_loadu_ps(x + n / 4), _mm_loadu_ps(x + 5 * n / 4),
                      _mm_loadu_ps(x + 3 * n / 4), _mm_loadu_ps(x + 7 * n / 4), outB);
    SplitBlock a[2];
    SplitBlock b[2];
    InterleavedToSplit(outA, a[0], a[1]);
    InterleavedToSplit(outB, b[0], b[1]);
    for (std::size_t half = 0; half < 2; ++half) {
      StoreEightPointStage(a[half], b[half], work + 16 * (t + half * n / 16));
    }
  }
}

}  // namespace

template <class Path>
void ComplexFftSingleCall(const float* src, float* dst, int count, const float* twiddles,
                          const std::uint32_t* permutation, float* work) {
  const std::size_t n = static_cast<std::size_t>(count);
  if (n == 8) {
    EightPoint(src, dst);
    return;
  }
  float* w = src != dst && IsAligned16(dst) ? dst : work;
  // Path 2 starts odd orders with an 8-point stage, so that all its later stages are radix-4.
  const bool oddOrder = (n & 0x55555555u) == 0;
  std::size_t s = 4;
  if (Path::kRadix4Layout == Radix4Layout::kRadix4Only && oddOrder) {
    FirstStageRadix8(src, w, n, permutation);
    s = 8;
  } else {
    FirstStageRadix4(src, w, n, permutation);
  }
  std::size_t groups = n / (4 * s);
  const float* table = twiddles;
  constexpr std::size_t kBlock = Path::kCacheBlock;
  if (kBlock > 0 && n > kBlock) {
    // The stages of length 16 to 1024 finish one cache block before the next is touched; the
    // arithmetic of each group is that of the unblocked order.
    for (std::size_t block = 0; block < n; block += kBlock) {
      table = Radix4StagesUpTo1024(w + 2 * block, kBlock, 4, twiddles);
    }
    s = 1024;
    groups = n / 4096;
  }
  FinishStages<ToInterleaved>(w, dst, s, groups, table);
}

template void ComplexFftSingleCall<Path2>(const float*, float*, int, const float*,
                                          const std::uint32_t*, float*);
template void ComplexFftSingleCall<Path3>(const float*, float*, int, const float*,
                                          const std::uint32_t*, float*);
template void ComplexFftSingleCall<Path4>(const float*, float*, int, const float*,
                                          const std::uint32_t*, float*);

}  // namespace sonvik
