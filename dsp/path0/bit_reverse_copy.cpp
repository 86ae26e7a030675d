#include "dsp/path0/path0_kernels.h"
#include "dsp/path0/x87_complex.h"

namespace sonvik {
namespace {

void Move(const float* src, float* dst, int from, int to) {
  X87MoveWord(src + 2 * from, dst + 2 * to);
  X87MoveWord(src + 2 * from + 1, dst + 2 * to + 1);
}

}  // namespace

void BitReverseCopy_Path0(const float* src, float* dst, int n, const std::uint32_t* swapList) {
  if (n < 8) {
    Move(src, dst, 0, 0);
    Move(src, dst, n - 1, n - 1);
    if (n > 2) {
      Move(src, dst, 1, 2);
      Move(src, dst, 2, 1);
    }
    return;
  }
  const int h = n / 2;
  const std::uint32_t* list = swapList;
  // Index x = (top bit, middle bits y, low bit): a pair (y, y') moves the eight values with
  // middle part y or y', a fixed point the four with middle part y.
  while (static_cast<std::int32_t>(list[0]) / 2 > 0) {
    const int p = static_cast<int>(list[0] / 2);
    const int q = static_cast<int>(list[1] / 2);
    list += 2;
    Move(src, dst, p, q);
    Move(src, dst, q, p);
    Move(src, dst, h + p, q + 1);
    Move(src, dst, h + q, p + 1);
    Move(src, dst, p + 1, h + q);
    Move(src, dst, q + 1, h + p);
    Move(src, dst, h + p + 1, h + q + 1);
    Move(src, dst, h + q + 1, h + p + 1);
  }
  // The word that ended the pairs stands for the fixed point 0; the others follow it up to a word
  // of 0 or less.
  do {
    const int p = static_cast<int>(list[0] / 2);
    ++list;
    Move(src, dst, p, p);
    Move(src, dst, h + p, p + 1);
    Move(src, dst, p + 1, h + p);
    Move(src, dst, h + p + 1, h + p + 1);
  } while (static_cast<std::int32_t>(list[0]) > 0);
}

}  // namespace sonvik
