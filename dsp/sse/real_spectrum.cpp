// The last steps of the forward real transform on paths 2 to 4: scaling and the recombination of
// the half-length complex spectrum into the packed real spectrum.

#include <cstdint>
#include <cstring>

#include "dsp/sse/split_block.h"
#include "dsp/sse/vector_kernels.h"

namespace sonvik {
namespace {

constexpr std::uint32_t kSignBit = 0x80000000;

bool EndsAligned16(const float* end) {
  return reinterpret_cast<std::uintptr_t>(end) % 16 == 0;
}

void ScaleOne(float* value, __m128 scale) {
  _mm_store_ss(value, _mm_mul_ss(_mm_load_ss(value), scale));
}

}  // namespace

template <class Path>
void ScaleFloats(float scale, float* data, int count) {
  if (count <= 0) return;
  const __m128 factor = _mm_set1_ps(scale);
  float* end = data + count;
  std::size_t left = static_cast<std::size_t>(count);
  // From the last value down: single values up to a 16-byte boundary, then two vectors at a time.
  while (left > 0) {
    if (!EndsAligned16(end) || left < 8) {
      --end;
      --left;
      ScaleOne(end, factor);
      continue;
    }
    end -= 8;
    left -= 8;
    _mm_store_ps(end, _mm_mul_ps(_mm_load_ps(end), factor));
    _mm_store_ps(end + 4, _mm_mul_ps(_mm_load_ps(end + 4), factor));
  }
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
    const __m128 p = _mm_sub_ps(a, b);
    const __m128 q = _mm_add_ps(c, d);
    const __m128 s = _mm_add_ps(_mm_mul_ps(weightA, q), _mm_mul_ps(weightB, p));
    const __m128 t = _mm_sub_ps(_mm_mul_ps(weightB, q), _mm_mul_ps(weightA, p));
    const __m128 reK = _mm_add_ps(b, s);
    const __m128 imK = _mm_sub_ps(t, d);
    const __m128 reJ = _mm_sub_ps(a, s);
    const __m128 imJ = _mm_sub_ps(t, c);
    const __m128 low = _mm_unpacklo_ps(reK, imK);   // X(4g+2), X(4g+1)
    const __m128 high = _mm_unpackhi_ps(reK, imK);  // X(4g+4), X(4g+3)
    _mm_storeu_ps(forward, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(forward + 4, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(partner, _mm_unpackhi_ps(reJ, imJ));
    _mm_storeu_ps(partner + 4, _mm_unpacklo_ps(reJ, imJ));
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
