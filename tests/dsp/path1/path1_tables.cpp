/*
 * Builds the path-1 tables in the kernels' grouping of four cosines followed by four negated
 * sines, except for the shortest real-split tables, which hold plain pairs.
 */
#include "tests/dsp/path1/path1_tables.h"

#include <cmath>

namespace sonvik {

// Stages are stored shortest first and quadruple up to n: 16, 64, 256, 1024 for m = 10, and 32,
// 128, 512 for m = 9. Order 3 writes no entries.
AlignedFloats Path1Radix4Table(int m) {
  const int n = 1 << m;
  AlignedFloats table(2 * static_cast<std::size_t>(n) + 8);
  std::size_t at = 0;
  for (int length = (m % 2 == 0) ? 16 : 32; length <= n; length *= 4) {
    for (int k0 = 0; k0 < length / 4; k0 += 4) {
      for (int power = 1; power <= 3; ++power) {
        for (int k = k0; k < k0 + 4; ++k) table[at++] = TwiddleCos(power * k, length);
        for (int k = k0; k < k0 + 4; ++k) table[at++] = TwiddleNegSin(power * k, length);
      }
    }
  }
  return table;
}

AlignedFloats Path1RealSplitTable(int n) {
  const long long realPoints = 2LL * n;
  const auto a = [&](long long k) { return static_cast<float>(0.5 * TwiddleCos(k, realPoints)); };
  const auto b = [&](long long k) {
    return static_cast<float>(0.5 + 0.5 * static_cast<double>(TwiddleNegSin(k, realPoints)));
  };
  AlignedFloats table(static_cast<std::size_t>(n) + 8);
  if (realPoints <= 8) {
    for (int k = 0; k <= n / 2; ++k) {
      table[2 * k] = a(k);
      table[2 * k + 1] = b(k);
    }
    return table;
  }
  std::size_t at = 0;
  // Groups start at k = 1, leaving out k = 0: n = 8 stores A(1) to A(4), then B(1) to B(4).
  for (int k0 = 1; k0 <= n / 2; k0 += 4) {
    for (int k = k0; k < k0 + 4; ++k) table[at++] = a(k);
    for (int k = k0; k < k0 + 4; ++k) table[at++] = b(k);
  }
  return table;
}

AlignedFloats Path1HalvesTable(int h) {
  AlignedFloats table(std::size_t{1} << h);
  std::size_t at = 0;
  // Joins are stored longest first, the reverse of the radix-4 stages: h = 12 gives 2048 floats
  // for the join of 4096, then 1024 for that of 2048.
  for (long long join = 1LL << h; join >= 2048; join /= 2) {
    for (long long k0 = 0; k0 < join / 4; k0 += 4) {
      for (long long k = k0; k < k0 + 4; ++k) table[at++] = TwiddleCos(k, join);
      for (long long k = k0; k < k0 + 4; ++k) table[at++] = TwiddleNegSin(k, join);
    }
  }
  return table;
}

}  // namespace sonvik
