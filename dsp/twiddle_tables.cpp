/*
 * Fills the lookup tables of the transforms: a quarter-wave sine table, the twiddle and real-split
 * tables derived from it, and two integer tables for bit reversal. The sine table has to be built
 * first, because the float builders take their values from it by symmetry instead of calling sin
 * or cos again. In them `order` is the log2 of the circle that the sine table divides, while `m`
 * belongs to the transform, so 2^m may not exceed 2^order. A builder returns the address just past
 * its own region, which lets calls be chained through one block of memory; Path picks layouts and
 * zero signs at compile time.
 */
#include "dsp/twiddle_tables.h"

#include <bit>
#include <cmath>

namespace sonvik {
namespace {

// The double nearest to 2 pi.
constexpr double kTwoPi = std::bit_cast<double>(std::uint64_t{0x401921FB54442D18});

constexpr std::size_t Pow2(int exponent) {
  return std::size_t{1} << exponent;
}

// The extent is in bytes, not elements, so padding after the last entry can be skipped as well.
template <class Element>
Element* Advance(Element* table, std::size_t extentBytes) {
  return reinterpret_cast<Element*>(reinterpret_cast<unsigned char*>(table) + extentBytes);
}

// A radix-4 stage block of length L: per four butterflies the runs of powers 1, 2 and 3.
float* WriteRadix4StageBlock(const float* sine, int order, std::size_t length, Negation negation,
                             float* out) {
  const TwiddleAngles angles(sine, order, length, negation);
  for (std::size_t k = 0; k < length / 4; k += 4) {
    // Four butterflies take 24 floats, powers 1, 2 and 3 at offsets 0, 8 and 16, which is where
    // Radix4Stage loads them. The length must be at least 16, so that the k below length/4 form
    // whole groups of four.
    for (std::size_t power = 1; power <= 3; ++power) out = WriteTwiddleRuns(angles, k, power, out);
  }
  return out;
}

// A radix-2 stage block of length L: per four butterflies four cosines, then four negated sines.
float* WriteRadix2StageBlock(const float* sine, int order, std::size_t length, Negation negation,
                             float* out) {
  const TwiddleAngles angles(sine, order, length, negation);
  for (std::size_t k = 0; k < length / 2; k += 4) out = WriteTwiddleRuns(angles, k, 1, out);
  return out;
}

// Writes the N/2 floats of a real-split table (first value per k, second value per k) in the
// layout of `Path`.
template <class Path, class First, class Second>
void WriteRealSplitLayout(int order, First first, Second second, float* table) {
  const std::size_t q = Pow2(order) / 4;
  if constexpr (Path::kRealSplitLayout == RealSplitLayout::kPairs) {
    for (std::size_t k = 0; k < q; ++k) {
      *table++ = first(k);
      *table++ = second(k);
    }
  } else {
    // The swapped lane order matches the recombination's 16-byte loads of partner pairs.
    constexpr bool kSwapped = Path::kRealSplitLayout == RealSplitLayout::kSwappedGroups;
    // Lanes count from 1, so the grouped layouts cover k = 1 to q, while the pairs above cover 0
    // to q - 1. With order 4 or more, q is a multiple of 4 and both forms fill exactly 2q floats.
    constexpr std::size_t kLane[4] = {kSwapped ? 2u : 1u, kSwapped ? 1u : 2u, kSwapped ? 4u : 3u,
                                      kSwapped ? 3u : 4u};
    for (std::size_t i = 0; i < q; i += 4) {
      for (std::size_t lane : kLane) *table++ = first(i + lane);
      for (std::size_t lane : kLane) *table++ = second(i + lane);
    }
  }
}

// rev(i) from rev(i - 1) over the bits below `k`: a counter whose carries travel from the top bit
// down.
std::size_t NextReversed(std::size_t j, std::size_t k) {
  // With k = 8, j goes 0, 4, 2, 6, 1 and so on. j must not be k - 1: with every bit set, `bit`
  // would fall to 0 and the loop would never end. The callers stop at i = k - 1, so the largest
  // value is returned but never passed in.
  std::size_t bit = k / 2;
  while (bit <= j) {
    j -= bit;
    bit /= 2;
  }
  return j + bit;
}

// 0 - x and the sign flip differ only at x = 0, giving +0 and -0.
float Negated(float value, Negation negation) {
  return negation == Negation::kSubtract ? 0.0f - value : -value;
}

}  // namespace

// Angles are counted in steps of 2 pi/stageLength, and the stride is the number of sine-table
// steps in one of them: order 10 and length 16 give quarter 4 and stride 64.
TwiddleAngles::TwiddleAngles(const float* sine, int order, std::size_t stageLength,
                             Negation negation)
    : sine_(sine),
      quarter_(stageLength / 4),
      stride_(Pow2(order) / stageLength),
      negation_(negation) {}

float TwiddleAngles::Negate(float value) const {
  return Negated(value, negation_);
}

// Folds an angle of 0 to 4q steps into the first quadrant. With q = 4, a = 6 (135 degrees) gives
// the negated entry 2, -sin 45. The boundary tests decide the sign of zero: a = q returns entry 0
// as it is, a = 3q returns it negated.
float TwiddleAngles::Cos(std::size_t a) const {
  const std::size_t q = quarter_;
  if (a <= q) return Entry(q - a);
  if (a <= 2 * q) return Negate(Entry(a - q));
  if (a <= 3 * q) return Negate(Entry(3 * q - a));
  return Entry(a - 3 * q);
}

// Angle 0 takes the negating branch, so the chosen Negation decides whether the first negated sine
// of a run is +0 or -0.
float TwiddleAngles::NegSin(std::size_t a) const {
  const std::size_t q = quarter_;
  if (a <= q) return Negate(Entry(a));
  if (a <= 2 * q) return Negate(Entry(2 * q - a));
  if (a <= 3 * q) return Entry(a - 2 * q);
  return Entry(4 * q - a);
}

// `power` multiplies the whole index, not just the lane: first = 4 and power = 3 give angles 12,
// 15, 18 and 21. The largest product must stay within one full turn, the range that Cos and NegSin
// fold.
float* WriteTwiddleRuns(const TwiddleAngles& angles, std::size_t first, std::size_t power,
                        float* out) {
  for (std::size_t lane = 0; lane < 4; ++lane) *out++ = angles.Cos(power * (first + lane));
  for (std::size_t lane = 0; lane < 4; ++lane) *out++ = angles.NegSin(power * (first + lane));
  return out;
}

// Holds n/4 + 1 entries, since the symmetry lookups need both sin 0 and sin 90 degrees. Changing
// to the cosine after n/8 keeps the arguments at or below pi/4 and makes the last entry exactly
// cos 0 = 1.
float* BuildQuarterSineTable(int order, float* sine) {
  const std::size_t n = Pow2(order);
  const std::size_t quarter = n / 4;
  const double theta = kTwoPi / static_cast<double>(n);
  for (std::size_t i = 0; i <= n / 8; ++i) {
    sine[i] = static_cast<float>(std::sin(static_cast<double>(i) * theta));
  }
  // The upper half from the cosine of the mirrored angle.
  for (std::size_t i = n / 8 + 1; i <= quarter; ++i) {
    sine[i] = static_cast<float>(std::cos(static_cast<double>(quarter - i) * theta));
  }
  return Advance(sine, RoundUp16(4 * quarter + 4));
}

// Entry i is twice the reversal of i over m - 2 bits, and a zero word follows the k entries. For m
// = 5 the table is 0, 8, 4, 12, 2, 10, 6, 14, 0. m must be at least 2.
std::uint32_t* BuildBitReversalTable(int m, std::uint32_t* table) {
  const std::size_t k = Pow2(m - 2);
  std::size_t j = 0;
  for (std::size_t i = 1; i < k; ++i) {
    j = NextReversed(j, k);
    table[i] = static_cast<std::uint32_t>(2 * j);
  }
  table[0] = 0;
  table[k] = 0;
  return Advance(table, RoundUp16(4 * k + 4));
}

// Pairs grow from the front and nonzero fixed points from the back. Together they fill k - 1
// words, so the gap left at `front` takes the 0 that ends the pairs, and word k ends the fixed
// points. For m = 5 the list is 4, 16, 12, 24, 0, 28, 20, 8, 0. SwapListBitReverseInPlace depends
// on both zeros.
std::uint32_t* BuildSwapPairList(int m, std::uint32_t* table) {
  const std::size_t k = Pow2(m - 2);
  std::size_t front = 0;
  std::size_t back = k - 1;
  std::size_t j = 0;
  for (std::size_t i = 1; i < k; ++i) {
    j = NextReversed(j, k);
    if (i < j) {
      table[front++] = static_cast<std::uint32_t>(4 * i);
      table[front++] = static_cast<std::uint32_t>(4 * j);
    } else if (i == j) {
      table[back--] = static_cast<std::uint32_t>(4 * i);
    }
  }
  table[front] = 0;
  table[k] = 0;
  return Advance(table, RoundUp16(4 * k + 4));
}

template <class Path>
float* BuildRadix4Twiddles(int m, const float* sine, int order, float* table) {
  const std::size_t n = Pow2(m);
  constexpr Negation kNegation = Path::kRadix4Negation;
  if constexpr (Path::kRadix4Layout == Radix4Layout::kRecords) {
    const TwiddleAngles angles(sine, order, n, kNegation);
    float* out = table;
    for (std::size_t k = 0; k <= n / 4; ++k) {
      for (std::size_t power = 1; power <= 3; ++power) {
        *out++ = angles.Cos(power * k);
        *out++ = angles.NegSin(power * k);
      }
    }
    return Advance(table, RoundUp16(24 * (n / 4 + 1)));
  } else {
    // Up to 8 points there are no twiddled stages here, so nothing is written and no space is
    // taken.
    if (n <= 8) return table;
    float* out = table;
    if constexpr (Path::kRadix4Layout == Radix4Layout::kRadix4ThenRadix2) {
      for (std::size_t length = 16; length <= n; length *= 4) {
        out = WriteRadix4StageBlock(sine, order, length, kNegation, out);
      }
      // An odd m leaves a factor of 2 after the radix-4 stages. Its block goes last because
      // FinishStages reads the blocks in rising order of length.
      if (m % 2 == 1) WriteRadix2StageBlock(sine, order, n, kNegation, out);
    } else {
      // Starting at 32 for odd m makes the lengths 32, 128 and so on end exactly at n, with no
      // radix-2 block.
      for (std::size_t length = m % 2 == 0 ? 16 : 32; length <= n; length *= 4) {
        out = WriteRadix4StageBlock(sine, order, length, kNegation, out);
      }
    }
    // A radix-4 block of length L takes 1.5 L floats and the radix-2 block n, so 2n floats hold
    // either plan: n = 32 uses 24 + 32 = 56, or 48, of 64.
    return Advance(table, 8 * n);
  }
}

template <class Path>
float* BuildRadix2Twiddles(int m, const float* sine, int order, float* table) {
  const std::size_t n = Pow2(m);
  if constexpr (Path::kRadix2Layout == Radix2Layout::kLevelGroups) {
    float* out = table;
    // Longest level first, down to 2048. A level stores only its first quarter turn, length/2
    // floats, so the sum stays below n floats: 4096 uses 2048 + 1024.
    for (std::size_t length = n; length >= Pow2(11); length /= 2) {
      const TwiddleAngles angles(sine, order, length, Negation::kFlipSign);
      for (std::size_t k = 0; k < length / 4; k += 4) out = WriteTwiddleRuns(angles, k, 1, out);
    }
    return Advance(table, RoundUp16(4 * n));
  } else {
    const TwiddleAngles angles(sine, order, n, Negation::kFlipSign);
    // A quarter turn is enough, as W^(k + n/4) = -i W^k supplies the rest, the step
    // SplitHalvesPass makes by swapping the pair.
    for (std::size_t k = 0; k < n / 4; ++k) {
      table[2 * k] = angles.Cos(k);
      table[2 * k + 1] = angles.NegSin(k);
    }
    return Advance(table, RoundUp16(2 * n));
  }
}

// Stores half the cosine, then half of one minus the sine, of 2 pi k/2^order. The sine table is
// indexed without a stride, so `order` must be the one it was built with.
template <class Path>
float* BuildRealSplitTwiddles(int order, const float* sine, float* table) {
  const std::size_t q = Pow2(order) / 4;
  WriteRealSplitLayout<Path>(
      order, [&](std::size_t k) { return 0.5f * sine[q - k]; },
      // Exact in double precision, then rounded once.
      [&](std::size_t k) { return static_cast<float>(0.5 - 0.5 * static_cast<double>(sine[k])); },
      table);
  return Advance(table, RoundUp16(8 * q));
}

// Same order of k as the real-split table, but with the full cosine and negated sine. The negation
// kind matters only in the pairs layout, the one that includes k = 0 and its zero sine.
template <class Path>
float* BuildRealSplitCompanionTable(int order, const float* sine, float* table) {
  const std::size_t q = Pow2(order) / 4;
  WriteRealSplitLayout<Path>(
      order, [&](std::size_t k) { return sine[q - k]; },
      [&](std::size_t k) { return Negated(sine[k], Path::kCompanionNegation); }, table);
  return Advance(table, RoundUp16(8 * q));
}

#define SONVIK_INSTANTIATE_TABLE_BUILDERS(Path)                              \
  template float* BuildRadix4Twiddles<Path>(int, const float*, int, float*); \
  template float* BuildRadix2Twiddles<Path>(int, const float*, int, float*); \
  template float* BuildRealSplitTwiddles<Path>(int, const float*, float*);   \
  template float* BuildRealSplitCompanionTable<Path>(int, const float*, float*);

SONVIK_INSTANTIATE_TABLE_BUILDERS(Path0)
SONVIK_INSTANTIATE_TABLE_BUILDERS(Path1)
SONVIK_INSTANTIATE_TABLE_BUILDERS(Path2)
SONVIK_INSTANTIATE_TABLE_BUILDERS(Path3)
SONVIK_INSTANTIATE_TABLE_BUILDERS(Path4)

#undef SONVIK_INSTANTIATE_TABLE_BUILDERS

}  // namespace sonvik
