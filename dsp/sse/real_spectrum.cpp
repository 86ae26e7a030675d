// The last steps of the forward real transform on paths 2 to 4: scaling and the recombination of
// the half-length complex spectrum into the packed real spectrum.

#include <cstdint>
#include <cstring>

#include "dsp/sse/split_block.h"
#include "dsp/sse/vector_kernels.h"

namespace sonvik {
namespace {

constexpr std::uint32_t kSignBit = 0x80000000;

}  // namespace

template <class Path>
void ScaleFloats(float scale, float* data, int count) {
  ScaleFloatsFromTheEnd(scale, data, count);
}

template <class Path>
void RealSpectrumRecombine(float* data, int count, int /*mode*/, const float* realSplit) {
  const std::size_t n = static_cast<std::size_t>(count);
  // Value n/2 is its own partner: its imaginary part only changes sign (+0 becomes -0).
  float middle[2];
  std::memcpy(middle, data + n, sizeof middle);
  for (std::size_t g = 0; g < n / 8; ++g) {
    // Values k = 4g+1 .. 4g+4 and their partners n-k, four lanes in the order k = 4g+2, 4g+1,
    // 4g+4, 4g+3 in which the partners come out of two 16-byte loads.
    float* forward = data + 2 * (4 * g + 1);
    float* partner = data + 2 * (n - 4 * g - 4);
    const __m128 f1 = _mm_loadu_ps(forward);      // Z(4g+1), Z(4g+2)
    const __m128 f2 = _mm_loadu_ps(forward + 4);  // Z(4g+3), Z(4g+4)
    const __m128 p2 = _mm_loadu_ps(partner);      // Z(n-4g-4), Z(n-4g-3)
    const __m128 p1 = _mm_loadu_ps(partner + 4);  // Z(n-4g-2), Z(n-4g-1)
    const __m128 a = _mm_shuffle_ps(f1, f2, _MM_SHUFFLE(0, 2, 0, 2));
    const __m128 c = _mm_shuffle_ps(f1, f2, _MM_SHUFFLE(1, 3, 1, 3));
    const __m128 b = _mm_shuffle_ps(p1, p2, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 d = _mm_shuffle_ps(p1, p2, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 weightA = _mm_load_ps(realSplit + 8 * g);
    const __m128 weightB = _mm_load_ps(realSplit + 8 * g + 4);
    const RecombinedLanes x = RecombineForward(a, b, c, d, weightA, weightB);
    const __m128 low = _mm_unpacklo_ps(x.reK, x.imK);   // X(4g+2), X(4g+1)
    const __m128 high = _mm_unpackhi_ps(x.reK, x.imK);  // X(4g+4), X(4g+3)
    _mm_storeu_ps(forward, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(forward + 4, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(partner, _mm_unpackhi_ps(x.reJ, x.imJ));
    _mm_storeu_ps(partner + 4, _mm_unpacklo_ps(x.reJ, x.imJ));
  }
  std::uint32_t imaginary;
  std::memcpy(&imaginary, &middle[1], sizeof imaginary);
  imaginary ^= kSignBit;
  std::memcpy(data + n, middle, sizeof(float));
  std::memcpy(data + n + 1, &imaginary, sizeof imaginary);
}

#define SONVIK_INSTANTIATE_REAL_SPECTRUM(Path)         \
  template void ScaleFloats<Path>(float, float*, int); \
  template void RealSpectrumRecombine<Path>(float*, int, int, const float*);

SONVIK_INSTANTIATE_REAL_SPECTRUM(Path2)
SONVIK_INSTANTIATE_REAL_SPECTRUM(Path3)
SONVIK_INSTANTIATE_REAL_SPECTRUM(Path4)

#undef SONVIK_INSTANTIATE_REAL_SPECTRUM

}  // namespace sonvik
