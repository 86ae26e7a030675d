// The column phase of the four-step levels of paths 2 to 4: a group of columns is gathered into
// the work area, transformed there by the stages the rows left undone, and scattered back. The
// stages are the block passes' own radix-4 and radix-2 stages, so a column stage rounds exactly
// as the same stage of a single long transform does.

#include <cstddef>
#include <cstdint>

#include "dsp/path_traits.h"
#include "dsp/sse/large_order_kernels.h"
#include "dsp/sse/split_block.h"

namespace sonvik {
namespace {

// Array access by 16 bytes at the caller's alignment: aligned instructions where the array allows
// them.
template <bool kAligned>
__m128 Load(const float* at) {
  if constexpr (kAligned) {
    return _mm_load_ps(at);
  } else {
    return _mm_loadu_ps(at);
  }
}

template <bool kAligned>
void Store(float* at, __m128 value) {
  if constexpr (kAligned) {
    _mm_store_ps(at, value);
  } else {
    _mm_storeu_ps(at, value);
  }
}

// Floats in a run of 8 complex values.
constexpr std::size_t kRunFloats = 16;

template <bool kAligned>
void GatherRows(const float* src, float* dst, std::size_t stride, std::size_t rows,
                std::size_t width) {
  for (std::size_t row = 0; row < rows; ++row) {
    const float* from = src + 2 * stride * row;
    float* to = dst + 2 * width * row;
    for (std::size_t at = 0; at < 2 * width; at += kRunFloats) {
      const __m128 a = Load<kAligned>(from + at);
      const __m128 b = Load<kAligned>(from + at + 4);
      const __m128 c = Load<kAligned>(from + at + 8);
      const __m128 d = Load<kAligned>(from + at + 12);
      _mm_store_ps(to + at, a);
      _mm_store_ps(to + at + 4, b);
      _mm_store_ps(to + at + 8, c);
      _mm_store_ps(to + at + 12, d);
    }
  }
}

// A split block of four values as four interleaved pairs, or unchanged.
template <bool kAligned, bool kInterleave>
void StoreBlock(float* at, SplitBlock value) {
  if constexpr (kInterleave) {
    Store<kAligned>(at, _mm_unpacklo_ps(value.re, value.im));
    Store<kAligned>(at + 4, _mm_unpackhi_ps(value.re, value.im));
  } else {
    Store<kAligned>(at, value.re);
    Store<kAligned>(at + 4, value.im);
  }
}

template <bool kAligned, bool kInterleave>
void ScatterRows(float* dst, const float* src, std::size_t stride, std::size_t rows,
                 std::size_t width) {
  for (std::size_t row = 0; row < rows; ++row) {
    const float* from = src + 2 * width * row;
    float* to = dst + 2 * stride * row;
    for (std::size_t at = 0; at < 2 * width; at += kRunFloats) {
      const SplitBlock first = LoadSplit(from + at);
      const SplitBlock second = LoadSplit(from + at + 8);
      StoreBlock<kAligned, kInterleave>(to + at, first);
      StoreBlock<kAligned, kInterleave>(to + at + 8, second);
    }
  }
}

std::size_t Count(int value) {
  return static_cast<std::size_t>(value);
}

}  // namespace

template <class Path>
void ColumnGather(const float* src, float* dst, int stride, int rows, int width) {
  if (IsAligned16(src)) {
    GatherRows<true>(src, dst, Count(stride), Count(rows), Count(width));
  } else {
    GatherRows<false>(src, dst, Count(stride), Count(rows), Count(width));
  }
}

template <class Path>
void ColumnRadix4Pass(const float* src, float* dst, int span, int groups, const float* twiddles) {
  Radix4Stage<ToWorkArray>(src, dst, Count(span), Count(groups), twiddles);
}

template <class Path>
void ColumnRadix2Pass(const float* src, float* dst, int half, int groups, const float* twiddles) {
  const std::size_t groupFloats = 4 * Count(half);
  for (std::size_t g = 0; g < Count(groups); ++g) {
    Radix2Stage<ToWorkArray>(src + groupFloats * g, dst + groupFloats * g, Count(half), twiddles);
  }
}

template <class Path>
void ColumnScatter(float* dst, const float* src, int stride, int rows, int width, int interleave) {
  const bool aligned = IsAligned16(dst);
  const std::size_t r = Count(rows);
  const std::size_t w = Count(width);
  const std::size_t s = Count(stride);
  if (interleave == 1) {
    if (aligned) {
      ScatterRows<true, true>(dst, src, s, r, w);
    } else {
      ScatterRows<false, true>(dst, src, s, r, w);
    }
  } else if (aligned) {
    ScatterRows<true, false>(dst, src, s, r, w);
  } else {
    ScatterRows<false, false>(dst, src, s, r, w);
  }
}

#define SONVIK_INSTANTIATE_COLUMN_PASSES(Path)                                        \
  template void ColumnGather<Path>(const float*, float*, int, int, int);              \
  template void ColumnRadix4Pass<Path>(const float*, float*, int, int, const float*); \
  template void ColumnRadix2Pass<Path>(const float*, float*, int, int, const float*); \
  template void ColumnScatter<Path>(float*, const float*, int, int, int, int);

SONVIK_INSTANTIATE_COLUMN_PASSES(Path2)
SONVIK_INSTANTIATE_COLUMN_PASSES(Path3)
SONVIK_INSTANTIATE_COLUMN_PASSES(Path4)

#undef SONVIK_INSTANTIATE_COLUMN_PASSES

}  // namespace sonvik
