// The split-halves route of paths 2 to 4: pieces of 2^B values by the block passes, joined by
// radix-2 passes whose arithmetic runs in the x87 unit.

#include <cstddef>

#include "dsp/path_traits.h"
#include "dsp/sse/large_order_kernels.h"
#include "dsp/sse/vector_kernels.h"

namespace sonvik {
namespace {

// Butterflies per join group: 512 of them read 4 KB of twiddles, which stay in the first-level
// cache while every pair of blocks of the level streams past.
constexpr int kJoinGroupWidth = 1024;

// a + t and a - t with t = b (u, v), every value held in extended precision (`long double` is the
// x87 register format) and rounded once, when it is stored.
void Butterfly(float* a, float* b, long double u, long double v) {
  const long double re = b[0];
  const long double im = b[1];
  const long double tRe = re * u - im * v;
  const long double tIm = re * v + im * u;
  const long double aRe = a[0];
  const long double aIm = a[1];
  a[0] = static_cast<float>(aRe + tRe);
  a[1] = static_cast<float>(aIm + tIm);
  b[0] = static_cast<float>(aRe - tRe);
  b[1] = static_cast<float>(aIm - tIm);
}

}  // namespace

template <class Path>
void SplitHalvesPass(float* data, int n, int b, const float* table, int groupWidth) {
  std::size_t blocks = static_cast<std::size_t>(n / b);
  std::size_t pairs = blocks / 2;
  std::size_t length = static_cast<std::size_t>(b);
  std::size_t groups = length / static_cast<std::size_t>(groupWidth);
  const std::size_t perGroup = static_cast<std::size_t>(groupWidth) / 2;
  for (; pairs > 0; length *= 2, groups *= 2, blocks /= 2, pairs /= 2) {
    // Entry k blocks/2 of the table is e^(-2 pi i k/(2 length)).
    const std::size_t stride = blocks / 2;
    for (std::size_t g = 0; g < groups; ++g) {
      for (std::size_t p = 0; p < pairs; ++p) {
        float* first = data + 4 * length * p;
        float* second = first + 2 * length;
        for (std::size_t k = g * perGroup; k < (g + 1) * perGroup; ++k) {
          const float* w = table + 2 * k * stride;
          Butterfly(first + 2 * k, second + 2 * k, w[0], w[1]);
        }
        // W^(k + length/2) = -i W^k: (u, v) turned into (v, -u).
        for (std::size_t k = g * perGroup; k < (g + 1) * perGroup; ++k) {
          const float* w = table + 2 * k * stride;
          const std::size_t q = k + length / 2;
          Butterfly(first + 2 * q, second + 2 * q, w[1], -static_cast<long double>(w[0]));
        }
      }
    }
  }
}

template <class Path>
void SplitHalvesTransform(const RealFftSetup* setup, float* data, int n, float* work) {
  constexpr int kPiece = 1 << Path::kTableOrderLimit;
  for (int start = 0; start < n; start += kPiece) {
    float* piece = data + 2 * static_cast<std::ptrdiff_t>(start);
    Radix4BlockPasses<Path>(piece, kPiece, setup->twiddles, work, 1);
    // Scaled here and nowhere else, so every value is scaled exactly once.
    if (setup->scaleForward == 1) ScaleFloats<Path>(setup->scaleFactor, piece, 2 * kPiece);
  }
  SplitHalvesPass<Path>(data, n, kPiece, setup->radix2Twiddles, kJoinGroupWidth);
}

#define SONVIK_INSTANTIATE_SPLIT_HALVES(Path)                               \
  template void SplitHalvesPass<Path>(float*, int, int, const float*, int); \
  template void SplitHalvesTransform<Path>(const RealFftSetup*, float*, int, float*);

SONVIK_INSTANTIATE_SPLIT_HALVES(Path2)
SONVIK_INSTANTIATE_SPLIT_HALVES(Path3)
SONVIK_INSTANTIATE_SPLIT_HALVES(Path4)

#undef SONVIK_INSTANTIATE_SPLIT_HALVES

}  // namespace sonvik
