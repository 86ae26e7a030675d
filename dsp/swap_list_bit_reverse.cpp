#include "dsp/swap_list_bit_reverse.h"

#include <cstddef>
#include <cstring>

#include "dsp/path_traits.h"

namespace sonvik {
namespace {

// Exchanges complex values i and j as bit patterns: one 8-byte unit when `wide`, else two words.
void SwapValues(float* data, std::size_t i, std::size_t j, bool wide) {
  float* a = data + 2 * i;
  float* b = data + 2 * j;
  if (wide) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    std::memcpy(a, &y, sizeof y);
    std::memcpy(b, &x, sizeof x);
    return;
  }
  for (int part = 0; part < 2; ++part) {
    std::uint32_t x;
    std::uint32_t y;
    std::memcpy(&x, a + part, sizeof x);
    std::memcpy(&y, b + part, sizeof y);
    std::memcpy(a + part, &y, sizeof y);
    std::memcpy(b + part, &x, sizeof x);
  }
}

}  // namespace

template <class Path>
void SwapListBitReverseInPlace(float* data, int count, const std::uint32_t* list) {
  const std::size_t n = static_cast<std::size_t>(count);
  if (n < 4) return;
  const bool wide = Path::kIndex == 1 && reinterpret_cast<std::uintptr_t>(data) % 8 == 0;
  // Index x = hi (n/2) + 2y + lo maps to lo (n/2) + 2 rev(y) + hi.
  const std::size_t h = n / 2;
  std::size_t word = 0;
  for (; list[word] > 0; word += 2) {
    const std::size_t e = list[word] / 2;
    const std::size_t f = list[word + 1] / 2;
    SwapValues(data, h + e + 1, h + f + 1, wide);
    SwapValues(data, e, f, wide);
    SwapValues(data, e + 1, h + f, wide);
    SwapValues(data, h + e, f + 1, wide);
  }
  // The 0 that ends the pairs stands for the fixed point 0; the other fixed points follow it.
  // Path 0 reads the words as signed and stops at any that is not positive.
  do {
    const std::size_t e = list[word] / 2;
    SwapValues(data, e + 1, h + e, wide);
    ++word;
  } while (Path::kIndex == 0 ? static_cast<std::int32_t>(list[word]) > 0 : list[word] != 0);
}

template void SwapListBitReverseInPlace<Path0>(float*, int, const std::uint32_t*);
template void SwapListBitReverseInPlace<Path1>(float*, int, const std::uint32_t*);

}  // namespace sonvik
