#include "dsp/large_order_setup.h"

#include <algorithm>
#include <cstddef>

#include "dsp/path_traits.h"
#include "dsp/swap_list_bit_reverse.h"
#include "dsp/twiddle_tables.h"

namespace sonvik {
namespace {

// The record has words for three levels; the split tables never need more than two.
constexpr int kMaxLevels = 3;

constexpr std::uint64_t Pow2(int exponent) {
  return std::uint64_t{1} << exponent;
}

constexpr std::uint64_t Round16(std::uint64_t bytes) {
  return (bytes + 15) & ~std::uint64_t{15};
}

struct Level {
  int order;
  int split;
};

// How a transform of half-length order m is decomposed: its levels, level 0 (the whole transform)
// first, and the innermost part below the deepest level.
struct Plan {
  int levelCount = 0;  // 0: the whole transform takes the split-halves route
  Level levels[kMaxLevels] = {};
  int innerOrder = 0;  // the directly transformed rows, or the innermost split-halves route
  bool innerHalves = false;
};

template <class Path>
constexpr Plan PlanOf(int m) {
  Plan plan;
  for (int order = m;;) {
    const int split = LargeOrderSplit<Path>(order);
    if (split == 0) {
      plan.innerOrder = order;
      plan.innerHalves = true;
      return plan;
    }
    plan.levels[plan.levelCount++] = {order, split};
    const int rows = order - split;
    if (rows <= Path::kTableOrderLimit) {
      plan.innerOrder = rows;
      return plan;
    }
    order = rows;
  }
}

// Every plan of every path fits the record's three levels: at compile time a fourth would be an
// access past the end of `levels`, which stops the build.
template <class Path>
constexpr bool EveryPlanFits() {
  for (int m = Path::kTableOrderLimit + 1; m < kRealFftMaxOrder; ++m) PlanOf<Path>(m);
  return true;
}

static_assert(EveryPlanFits<Path0>() && EveryPlanFits<Path1>() && EveryPlanFits<Path2>() &&
              EveryPlanFits<Path3>() && EveryPlanFits<Path4>());

template <class Path>
constexpr bool kQuadColumns = Path::kColumnLayout != ColumnLayout::kStageGroups;

// The space set aside for a radix-4 twiddle table of order k: the allocation that would hold it
// alone.
constexpr std::uint64_t Radix4Reserve(int k) {
  return Round16(8 * Pow2(k) + 8);
}

template <class Path>
constexpr std::uint64_t Radix2Extent(int k) {
  return Round16((Path::kRadix2Layout == Radix2Layout::kLevelGroups ? 4 : 2) * Pow2(k));
}

// Work for the row transforms of order k, when the path's passes need any.
template <class Path>
constexpr std::uint64_t RowWork(int k) {
  return Path::kNeedsWorkArea ? 8 * Pow2(k) : 0;
}

// Work for the columns of one level: four columns of 2^s values, or one group of 2^T values.
template <class Path>
std::uint64_t ColumnWork(const Level& level) {
  if constexpr (kQuadColumns<Path>) {
    return 32 * Pow2(level.split);
  } else {
    return 8 * Pow2(LargeOrderGroup<Path>(level.order));
  }
}

template <class Path>
LargeOrderSizes SizesOf(const Plan& plan) {
  std::uint64_t block;
  std::uint64_t work;
  if (plan.innerHalves) {
    block = Radix4Reserve(Path::kTableOrderLimit) + Radix2Extent<Path>(plan.innerOrder);
    work = RowWork<Path>(Path::kTableOrderLimit);
  } else {
    block = Radix4Reserve(plan.innerOrder);
    work = RowWork<Path>(plan.innerOrder);
  }
  std::uint64_t temp = 0;
  for (int i = 0; i < plan.levelCount; ++i) {
    const Level& level = plan.levels[i];
    block += 8 * Pow2(level.order);
    if constexpr (kQuadColumns<Path>) {
      block += Radix4Reserve(level.split);
      // Four columns of twiddles, then the swap-pair list of order s.
      temp += Round16(Pow2(level.split) + 4) + 32 * Pow2(level.split);
    }
    work = std::max(work, ColumnWork<Path>(level));
  }
  return {block, temp, static_cast<std::int32_t>(work)};
}

// Paths 4 to 2. Per column group g, in the order the column stages read them: for each radix-4
// stage u (length L = 2^(r + 2 + 2u), 4^u rows per quarter) and each row k of a quarter, per quad
// of columns c0 the runs of powers 1, 2, 3 of j = 2^r k + c0 .. c0 + 3; then for odd s the radix-2
// stage of length 2^o over its 2^(s - 1) rows, power 1 only. The quarter-row offset k folds the
// four-step twiddle into the stage twiddle.
template <class Path>
void WriteStageGroupTable(const float* sine, int order, const Level& level, float* out) {
  const int s = level.split;
  const int r = level.order - s;
  const std::size_t rowLength = std::size_t{1} << r;
  const std::size_t groupWidth = std::size_t{1} << (LargeOrderGroup<Path>(level.order) - s);
  for (std::size_t g = 0; g < rowLength; g += groupWidth) {
    std::size_t rowsPerQuarter = 1;
    for (int u = 0; u < s / 2; ++u, rowsPerQuarter *= 4) {
      const TwiddleAngles angles(sine, order, std::size_t{1} << (r + 2 + 2 * u),
                                 Negation::kFlipSign);
      for (std::size_t k = 0; k < rowsPerQuarter; ++k) {
        for (std::size_t c0 = g; c0 < g + groupWidth; c0 += 4) {
          for (std::size_t power = 1; power <= 3; ++power) {
            out = WriteTwiddleRuns(angles, k * rowLength + c0, power, out);
          }
        }
      }
    }
    if (s % 2 == 1) {
      const TwiddleAngles angles(sine, order, std::size_t{1} << level.order, Negation::kFlipSign);
      // Its 2^(s - 1) rows per half, as many as the last radix-4 stage had rows in four.
      for (std::size_t k = 0; k < rowsPerQuarter; ++k) {
        for (std::size_t c0 = g; c0 < g + groupWidth; c0 += 4) {
          out = WriteTwiddleRuns(angles, k * rowLength + c0, 1, out);
        }
      }
    }
  }
}

// Paths 1 and 0. Per quad of columns c0 and row i: W^(k c) = (c(k c), z(k c)) with L = 2^o for the
// four columns c, k being i with its s bits reversed. Each column's run is written in natural
// order of k into `scratch` and put into bit-reversed order there by the path's swap-list
// reversal, so no index is reversed by arithmetic.
template <class Path>
void WriteQuadTable(const float* sine, int order, const Level& level, float* scratch,
                    const std::uint32_t* swapList, float* out) {
  const std::size_t rows = std::size_t{1} << level.split;
  const std::size_t rowLength = std::size_t{1} << (level.order - level.split);
  const TwiddleAngles angles(sine, order, std::size_t{1} << level.order, Negation::kFlipSign);
  for (std::size_t c0 = 0; c0 < rowLength; c0 += 4) {
    for (std::size_t q = 0; q < 4; ++q) {
      float* run = scratch + 2 * rows * q;
      for (std::size_t k = 0; k < rows; ++k) {
        run[2 * k] = angles.Cos(k * (c0 + q));
        run[2 * k + 1] = angles.NegSin(k * (c0 + q));
      }
      SwapListBitReverseInPlace<Path>(run, static_cast<int>(rows), swapList);
    }
    for (std::size_t i = 0; i < rows; ++i) {
      const float* value[4];
      for (std::size_t q = 0; q < 4; ++q) value[q] = scratch + 2 * (rows * q + i);
      if constexpr (Path::kColumnLayout == ColumnLayout::kQuadPairs) {
        for (const float* v : value) {
          *out++ = v[0];
          *out++ = v[1];
        }
      } else {
        for (const float* v : value) *out++ = v[0];
        for (const float* v : value) *out++ = v[1];
      }
    }
  }
}

}  // namespace

template <class Path>
LargeOrderSizes GetLargeOrderSizes(int m) {
  return SizesOf<Path>(PlanOf<Path>(m));
}

template <class Path>
void BuildLargeOrderTables(RealFftSetup* setup, int m, const float* sine, int order, void* block,
                           void* temp) {
  const Plan plan = PlanOf<Path>(m);
  auto* at = static_cast<float*>(block);
  setup->twiddles = at;
  if (plan.innerHalves) {
    setup->radix2Twiddles = BuildRadix4Twiddles<Path>(Path::kTableOrderLimit, sine, order, at);
    at = BuildRadix2Twiddles<Path>(plan.innerOrder, sine, order, setup->radix2Twiddles);
  } else {
    at = BuildRadix4Twiddles<Path>(plan.innerOrder, sine, order, at);
  }
  // The deeper level first, so that its tables lie at lower addresses.
  for (int i = plan.levelCount - 1; i >= 0; --i) {
    const Level& level = plan.levels[i];
    if constexpr (kQuadColumns<Path>) {
      setup->columnFftTwiddles[i] = at;
      at = BuildRadix4Twiddles<Path>(level.split, sine, order, at);
      setup->levelTwiddles[i] = at;
      // The scratch holds four columns of 2^s values, then the swap-pair list of order s.
      auto* scratch = static_cast<float*>(temp);
      auto* swapList =
          reinterpret_cast<std::uint32_t*>(scratch + 8 * (std::size_t{1} << level.split));
      BuildSwapPairList(level.split, swapList);
      WriteQuadTable<Path>(sine, order, level, scratch, swapList, at);
    } else {
      setup->levelTwiddles[i] = at;
      WriteStageGroupTable<Path>(sine, order, level, at);
    }
    // 8 x 2^o bytes are set aside whatever the table writes.
    at += 2 * (std::size_t{1} << level.order);
  }
  setup->workBytes = SizesOf<Path>(plan).workBytes;
}

#define SONVIK_INSTANTIATE_LARGE_ORDER_SETUP(Path)          \
  template LargeOrderSizes GetLargeOrderSizes<Path>(int m); \
  template void BuildLargeOrderTables<Path>(RealFftSetup*, int, const float*, int, void*, void*);

SONVIK_INSTANTIATE_LARGE_ORDER_SETUP(Path0)
SONVIK_INSTANTIATE_LARGE_ORDER_SETUP(Path1)
SONVIK_INSTANTIATE_LARGE_ORDER_SETUP(Path2)
SONVIK_INSTANTIATE_LARGE_ORDER_SETUP(Path3)
SONVIK_INSTANTIATE_LARGE_ORDER_SETUP(Path4)

#undef SONVIK_INSTANTIATE_LARGE_ORDER_SETUP

}  // namespace sonvik
