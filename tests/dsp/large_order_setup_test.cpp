// The set-up of the large orders: block, temporary and work sizes, and where the words of the
// record point into the block.

#include "dsp/large_order_setup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "dsp/path_traits.h"
#include "tests/dsp/path_scope.h"

namespace sonvik {
namespace {

constexpr std::uint64_t Pow2(int exponent) {
  return std::uint64_t{1} << exponent;
}

using SizesEntry = LargeOrderSizes (*)(int);
constexpr SizesEntry kSizes[kProcessorPathCount] = {
    GetLargeOrderSizes<Path0>, GetLargeOrderSizes<Path1>, GetLargeOrderSizes<Path2>,
    GetLargeOrderSizes<Path3>, GetLargeOrderSizes<Path4>};

TEST(LargeOrderSetup, SizesOfEveryKindOfDecomposition) {
  struct Case {
    int path;
    int m;
    std::uint64_t block;
    std::uint64_t temp;
    std::int32_t work;
  };
  const Case cases[] = {
      // Split-halves routes: the radix-4 table of order 10, then the radix-2 table.
      {1, 11, 16400, 0, 8192},
      {0, 11, 12304, 0, 0},
      // One level with its column-transform table and a temporary area.
      {1, 13, Pow2(16) + Pow2(11) + Pow2(8) + Pow2(5), 1072, 2048},
      {0, 13, Pow2(16) + Pow2(11) + Pow2(8) + Pow2(5), 1072, 1024},
      // One level of column groups; rows of the largest directly transformed order.
      {4, 18, Pow2(21) + Pow2(17) + 16, 0, 131072},
      {2, 16, Pow2(19) + Pow2(15) + 16, 0, 32768},
      {4, 25, Pow2(28) + Pow2(20) + 16, 0, 1048576},
      // Two levels.
      {3, 25, Pow2(28) + Pow2(20) + Pow2(17) + 16, 0, 262144},
      {4, 26, Pow2(29) + Pow2(21) + Pow2(17) + 16, 0, 262144},
      // Order 29, the first whose block cannot be had.
      {4, 28, Pow2(31) + Pow2(23) + Pow2(19) + 16, 0, 524288},
  };
  for (const Case& test : cases) {
    const LargeOrderSizes sizes = kSizes[test.path](test.m);
    EXPECT_EQ(sizes.blockBytes, test.block) << "path " << test.path << " m " << test.m;
    EXPECT_EQ(sizes.tempBytes, test.temp) << "path " << test.path << " m " << test.m;
    EXPECT_EQ(sizes.workBytes, test.work) << "path " << test.path << " m " << test.m;
  }
  // No order of any path that can be created reaches 2^31 bytes; orders 29 and 30 all do.
  for (int path : kPaths) {
    EXPECT_LT(kSizes[path](kLargestOrder - 1).blockBytes, Pow2(31)) << "path " << path;
    EXPECT_GE(kSizes[path](kLargestOrder).blockBytes, Pow2(31)) << "path " << path;
  }
}

std::ptrdiff_t Offset(const RealFftSetup& setup, const float* word) {
  if (word == nullptr) return -1;
  return reinterpret_cast<const unsigned char*>(word) -
         reinterpret_cast<const unsigned char*>(setup.twiddles);
}

TEST(LargeOrderSetup, RecordWordsPointIntoTheBlock) {
  constexpr std::ptrdiff_t kNull = -1;
  constexpr std::ptrdiff_t kSet = -2;  // somewhere in the block
  struct Case {
    int path;
    int order;
    std::int32_t workBytes;
    std::ptrdiff_t radix2;
    std::ptrdiff_t columnFft[3];
    std::ptrdiff_t level[3];
  };
  const Case cases[] = {
      {1, 12, 8192, 8192, {kNull, kNull, kNull}, {kNull, kNull, kNull}},
      {0, 12, 0, 6176, {kNull, kNull, kNull}, {kNull, kNull, kNull}},
      {1, 14, 2048, kNull, {2048, kNull, kNull}, {2304, kNull, kNull}},
      {0, 14, 1024, kNull, {kSet, kNull, kNull}, {kSet, kNull, kNull}},
      // Rows of order 11 by the split-halves route inside one level.
      {1, 22, 32768, 8192, {kSet, kNull, kNull}, {kSet, kNull, kNull}},
      {0, 23, 32768, 6176, {kSet, kNull, kNull}, {kSet, kNull, kNull}},
      {4, 19, 131072, kNull, {kNull, kNull, kNull}, {131072, kNull, kNull}},
      {2, 17, 32768, kNull, {kNull, kNull, kNull}, {32768, kNull, kNull}},
      {3, 18, 131072, kNull, {kNull, kNull, kNull}, {131072, kNull, kNull}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "path " << test.path << " order " << test.order);
    const PathScope scope(test.path);
    ScopedSetup setup(test.order);
    ASSERT_EQ(setup.status(), FftOk);
    const RealFftSetup& record = *setup.get();
    EXPECT_EQ(record.workBytes, test.workBytes);
    int size = 0;
    EXPECT_EQ(RealFftGetBufferSize(&record, &size), FftOk);
    EXPECT_EQ(size, test.workBytes > 0 ? test.workBytes + 16 : 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record.twiddles) % 32, 0u);
    auto expectWord = [&](const float* word, std::ptrdiff_t want, const char* name) {
      const std::ptrdiff_t offset = Offset(record, word);
      if (want == kSet) {
        EXPECT_GT(offset, 0) << name;
        EXPECT_EQ(offset % 16, 0) << name;
      } else {
        EXPECT_EQ(offset, want) << name;
      }
    };
    expectWord(record.radix2Twiddles, test.radix2, "radix2Twiddles");
    for (int level = 0; level < 3; ++level) {
      expectWord(record.columnFftTwiddles[level], test.columnFft[level], "columnFftTwiddles");
      expectWord(record.levelTwiddles[level], test.level[level], "levelTwiddles");
    }
  }
}

// Negations in the column tables flip the sign, so z(0), the first negated sine of column group 0
// in every stage, is -0. Path 4, order 19: 64 columns a group, stages of span 64 and 256.
TEST(LargeOrderSetup, ColumnTablesStartEveryStageWithMinusZero) {
  const PathScope scope(4);
  ScopedSetup setup(19);
  ASSERT_EQ(setup.status(), FftOk);
  const float* table = setup->levelTwiddles[0];
  for (std::size_t stageStart : {std::size_t{0}, std::size_t{6 * 64}}) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table[stageStart]), 0x3F800000u) << stageStart;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table[stageStart + 4]), 0x80000000u) << stageStart;
  }
}

}  // namespace
}  // namespace sonvik
