#include <mmintrin.h>

#include <cstdint>
#include <cstring>

#include "dsp/path1/path1_kernels.h"

namespace sonvik {
namespace {

bool IsAligned8(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % 8 == 0;
}

// Moves one complex value. Eight-byte multimedia moves where both sides allow them; otherwise the
// two floats go separately as words, so every value arrives bit for bit.
template <bool kWide>
void Move(const float* src, float* dst, int from, int to) {
  if constexpr (kWide) {
    *reinterpret_cast<__m64*>(dst + 2 * to) = *reinterpret_cast<const __m64*>(src + 2 * from);
  } else {
    std::memcpy(dst + 2 * to, src + 2 * from, 2 * sizeof(float));
  }
}

template <bool kWide>
void CopyBySwapList(const float* src, float* dst, int n, const std::uint32_t* list) {
  const int h = n / 2;
  // Index x = (top bit, middle bits y, low bit): a pair (y, y') moves the eight values with
  // middle part y or y', a fixed point the four with middle part y.
  while (list[0] != 0) {
    const int p = static_cast<int>(list[0] / 2);
    const int q = static_cast<int>(list[1] / 2);
    list += 2;
    Move<kWide>(src, dst, p, q);
    Move<kWide>(src, dst, q, p);
    Move<kWide>(src, dst, h + p, q + 1);
    Move<kWide>(src, dst, h + q, p + 1);
    Move<kWide>(src, dst, p + 1, h + q);
    Move<kWide>(src, dst, q + 1, h + p);
    Move<kWide>(src, dst, h + p + 1, h + q + 1);
    Move<kWide>(src, dst, h + q + 1, h + p + 1);
  }
  // The 0 that ended the pairs stands for the fixed point 0; the others follow up to the next 0.
  do {
    const int p = static_cast<int>(list[0] / 2);
    ++list;
    Move<kWide>(src, dst, p, p);
    Move<kWide>(src, dst, h + p, p + 1);
    Move<kWide>(src, dst, p + 1, h + p);
    Move<kWide>(src, dst, h + p + 1, h + p + 1);
  } while (list[0] != 0);
}

}  // namespace

void BitReverseCopy_Path1(const float* src, float* dst, int n, const std::uint32_t* swapList) {
  if (n < 8) {
    Move<false>(src, dst, 0, 0);
    Move<false>(src, dst, n - 1, n - 1);
    if (n >= 4) {
      Move<false>(src, dst, 1, 2);
      Move<false>(src, dst, 2, 1);
    }
    return;
  }
  if (IsAligned8(src) && IsAligned8(dst)) {
    CopyBySwapList<true>(src, dst, n, swapList);
    _mm_empty();  // leave the x87 unit usable after the multimedia moves
  } else {
    CopyBySwapList<false>(src, dst, n, swapList);
  }
}

}  // namespace sonvik
