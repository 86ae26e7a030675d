/*
 * Computes the path-0 tables entry by entry from the cosine and negated sine, with no recurrence
 * that could build up error.
 */
#include "tests/dsp/path0/path0_tables.h"

namespace sonvik {

// For n = 16, k runs from 0 to 4 inclusive: five entries of six floats, 30 in all.
AlignedFloats Path0Radix4Table(int n) {
  AlignedFloats table(6 * (static_cast<std::size_t>(n) / 4 + 1));
  std::size_t at = 0;
  for (int k = 0; k <= n / 4; ++k) {
    for (int power = 1; power <= 3; ++power) {
      table[at++] = TwiddleCos(power * k, n);
      table[at++] = TwiddleNegSin(power * k, n);
    }
  }
  return table;
}

// A is cos/2 and B is (1 - sin)/2, so k = 0 gives (0.5, 0.5). The pairs fill n floats; the last
// two are not written here.
AlignedFloats Path0RealSplitTable(int n) {
  const long long realPoints = 2LL * n;
  AlignedFloats table(static_cast<std::size_t>(n) + 2);
  for (int k = 0; k < n / 2; ++k) {
    table[2 * k] = static_cast<float>(0.5 * TwiddleCos(k, realPoints));
    table[2 * k + 1] =
        static_cast<float>(0.5 + 0.5 * static_cast<double>(TwiddleNegSin(k, realPoints)));
  }
  return table;
}

AlignedFloats Path0HalvesTable(int h) {
  const long long n = 1LL << h;
  AlignedFloats table(static_cast<std::size_t>(n / 2));
  for (long long k = 0; k < n / 4; ++k) {
    table[2 * k] = TwiddleCos(k, n);
    table[2 * k + 1] = TwiddleNegSin(k, n);
  }
  return table;
}

}  // namespace sonvik
