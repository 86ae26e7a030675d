// The bit-reversal permutations of paths 2 to 4. With Q = n/4, block g is the 16 values
// 4g + t + rQ (row r in quarter r, column t); the permutation maps it, transposed, onto its
// partner block rev(g): value (row s, column t) of the result is value (row rev2(t), column
// rev2(s)) of the input block. Word g of the index table is the float offset of block g's partner.
// Values move as bit patterns; no arithmetic touches them.

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/path_traits.h"
#include "dsp/sse/vector_kernels.h"

namespace sonvik {
namespace {

// The four rows of a block, two complex values per vector.
struct Block {
  __m128 row[4][2];
};

Block LoadBlock(const float* first, std::size_t quarterFloats) {
  Block block;
  for (std::size_t r = 0; r < 4; ++r) {
    block.row[r][0] = _mm_loadu_ps(first + r * quarterFloats);
    block.row[r][1] = _mm_loadu_ps(first + r * quarterFloats + 4);
  }
  return block;
}

// Row s of the result takes column rev2(s) of the input rows 0, 2, 1, 3.
void StoreTransposed(const Block& in, float* first, std::size_t quarterFloats) {
  const __m128(&x)[4][2] = in.row;
  const __m128 rows[4][2] = {
      {_mm_movelh_ps(x[0][0], x[2][0]), _mm_movelh_ps(x[1][0], x[3][0])},  // column 0
      {_mm_movelh_ps(x[0][1], x[2][1]), _mm_movelh_ps(x[1][1], x[3][1])},  // column 2
      {_mm_movehl_ps(x[2][0], x[0][0]), _mm_movehl_ps(x[3][0], x[1][0])},  // column 1
      {_mm_movehl_ps(x[2][1], x[0][1]), _mm_movehl_ps(x[3][1], x[1][1])},  // column 3
  };
  for (std::size_t s = 0; s < 4; ++s) {
    _mm_storeu_ps(first + s * quarterFloats, rows[s][0]);
    _mm_storeu_ps(first + s * quarterFloats + 4, rows[s][1]);
  }
}

constexpr std::size_t kEightPointOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void CopyValue(const float* src, std::size_t from, float* dst, std::size_t to) {
  _mm_storel_pi(reinterpret_cast<__m64*>(dst + 2 * to),
                _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(src + 2 * from)));
}

}  // namespace

template <class Path>
void BitReverseCopy(const float* src, float* dst, int count, const std::uint32_t* table) {
  const std::size_t n = static_cast<std::size_t>(count);
  if (n == 8) {
    for (std::size_t i = 0; i < 8; ++i) CopyValue(src, kEightPointOrder[i], dst, i);
    return;
  }
  const std::size_t quarterFloats = n / 2;
  const std::size_t blocks = n / 16;
  if (n > static_cast<std::size_t>(Path::kGatherLimit)) {
    // Gather: the destination is written in address order.
    for (std::size_t g = 0; g < blocks; ++g) {
      StoreTransposed(LoadBlock(src + table[g], quarterFloats), dst + 8 * g, quarterFloats);
    }
  } else {
    // Scatter: the source is read in (descending) address order.
    for (std::size_t g = blocks; g-- > 0;) {
      StoreTransposed(LoadBlock(src + 8 * g, quarterFloats), dst + table[g], quarterFloats);
    }
  }
}

template <class Path>
void BitReverseInPlace(float* data, int count, const std::uint32_t* table) {
  const std::size_t n = static_cast<std::size_t>(count);
  if (n == 8) {
    float copy[16];
    std::memcpy(copy, data, sizeof copy);
    for (std::size_t i = 0; i < 8; ++i) CopyValue(copy, kEightPointOrder[i], data, i);
    return;
  }
  const std::size_t quarterFloats = n / 2;
  for (std::size_t g = n / 16; g-- > 0;) {
    const std::size_t own = 8 * g;
    const std::size_t partner = table[g];
    // Partners pair both ways: the pair is done once, at the lower block.
    if (partner < own) continue;
    const Block mine = LoadBlock(data + own, quarterFloats);
    if (partner == own) {
      StoreTransposed(mine, data + own, quarterFloats);
      continue;
    }
    const Block theirs = LoadBlock(data + partner, quarterFloats);
    StoreTransposed(theirs, data + own, quarterFloats);
    StoreTransposed(mine, data + partner, quarterFloats);
  }
}

#define SONVIK_INSTANTIATE_BIT_REVERSE(Path)                                           \
  template void BitReverseCopy<Path>(const float*, float*, int, const std::uint32_t*); \
  template void BitReverseInPlace<Path>(float*, int, const std::uint32_t*);

SONVIK_INSTANTIATE_BIT_REVERSE(Path2)
SONVIK_INSTANTIATE_BIT_REVERSE(Path3)
SONVIK_INSTANTIATE_BIT_REVERSE(Path4)

#undef SONVIK_INSTANTIATE_BIT_REVERSE

}  // namespace sonvik
