// Creation, release and buffer size of the set-up record, and the tables it carries.

#include "dsp/real_fft_setup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dsp/aligned_memory.h"
#include "dsp/path_traits.h"
#include "dsp/real_fft.h"
#include "dsp/twiddle_tables.h"
#include "tests/dsp/heap_script.h"
#include "tests/dsp/path_scope.h"

namespace sonvik {
namespace {

std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

TEST(RealFftCreate, RejectsBadArgumentsInOrderAndLeavesTheOutputAlone) {
  struct Case {
    bool nullOut;
    int order;
    int scaleFlag;
    FftStatus want;
  };
  const Case cases[] = {
      {true, 31, 3, FftNullPointer},  {false, -1, FftNoScale, FftBadOrder},
      {false, 31, 3, FftBadOrder},    {false, 5, 3, FftBadScaleFlag},
      {false, 0, 0, FftBadScaleFlag}, {false, 12, 16, FftBadScaleFlag},
  };
  CHeapScript heap;
  for (int path : kPaths) {
    const PathScope scope(path);
    for (const Case& test : cases) {
      RealFftSetup sentinel{};
      RealFftSetup* out = &sentinel;
      EXPECT_EQ(RealFftCreate(test.nullOut ? nullptr : &out, test.order, test.scaleFlag, 0),
                test.want)
          << "path " << path << " order " << test.order << " flag " << test.scaleFlag;
      EXPECT_EQ(out, &sentinel);
      EXPECT_EQ(heap.live(), 0u);
    }
  }
}

TEST(RealFftCreate, EveryFailedAllocationGivesOutOfMemoryAndLeaksNothing) {
  CHeapScript heap;
  for (int path : kPaths) {
    const PathScope scope(path);
    // The large-order orders: on paths 1 and 0 the split-halves set-up, then the four-step one
    // with its temporary area; on the others a four-step set-up.
    for (int order : {0, 3, 4, 11, 12, LargestTableOrder(path), FirstLargeOrder(path),
                      FirstLargeOrder(path) + 2, 29, 30}) {
      heap.Reset();
      RealFftSetup* setup = nullptr;
      const FftStatus whole = RealFftCreate(&setup, order, FftScaleBySqrtN, 0);
      if (setup != nullptr) RealFftFree(setup);
      ASSERT_EQ(heap.live(), 0u);
      const int requests = heap.requests();
      for (int failing = 0; failing < requests; ++failing) {
        heap.Reset();
        heap.FailRequest(failing);
        RealFftSetup* out = nullptr;
        EXPECT_EQ(RealFftCreate(&out, order, FftScaleBySqrtN, 0), FftOutOfMemory)
            << "path " << path << " order " << order << " request " << failing;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(heap.live(), 0u);
      }
      heap.FailRequest(-1);
      // Orders 29 and 30 would need a block of 2^31 bytes or more, refused like a failed
      // allocation.
      EXPECT_EQ(whole, order <= kLargestOrder ? FftOk : FftOutOfMemory);
    }
  }
}

TEST(RealFftCreate, RecordWordsAndBufferSizes) {
  struct Case {
    int order;
    int workBytes[kProcessorPathCount];
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0}},
      {3, {0, 0, 0, 0, 0}},
      {4, {0, 64, 64, 64, 64}},
      {11, {0, 8192, 8192, 8192, 8192}},
      {12, {-1, -1, 16384, 16384, 16384}},  // paths 1 and 0: the large-order set-up
  };
  for (int path : kPaths) {
    const PathScope scope(path);
    for (const Case& test : cases) {
      if (test.workBytes[path] < 0) continue;
      SCOPED_TRACE(testing::Message() << "path " << path << " order " << test.order);
      ScopedSetup setup(test.order, FftNoScale, 77);
      ASSERT_EQ(setup.status(), FftOk);
      EXPECT_EQ(setup->kind, kRealFftSetupKind);
      EXPECT_EQ(setup->order, test.order);
      EXPECT_EQ(setup->hint, 77);
      EXPECT_EQ(setup->ownsMemory, 1);
      EXPECT_EQ(setup->reserved, 0u);
      EXPECT_EQ(setup->workBytes, test.workBytes[path]);
      int size = -1;
      EXPECT_EQ(RealFftGetBufferSize(setup.get(), &size), FftOk);
      EXPECT_EQ(size, test.workBytes[path] > 0 ? test.workBytes[path] + 16 : 0);
      const bool tables = test.order >= 4;
      EXPECT_EQ(setup->permutation != nullptr, tables);
      EXPECT_EQ(setup->twiddles != nullptr, tables);
      EXPECT_EQ(setup->realSplitTwiddles != nullptr, tables);
      EXPECT_EQ(setup->realSplitCompanion != nullptr, tables);
      for (const void* table :
           {static_cast<const void*>(setup->permutation), static_cast<const void*>(setup->twiddles),
            static_cast<const void*>(setup->realSplitTwiddles)}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) % 32, 0u);
      }
      EXPECT_EQ(setup->radix2Twiddles, nullptr);
      for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(setup->columnFftTwiddles[level], nullptr);
        EXPECT_EQ(setup->levelTwiddles[level], nullptr);
      }
    }
  }
}

// The blocks a creation asks for, in order: the record, the quarter sine table, the permutation,
// the radix-4 table, the real-split table and its companion, each a multiple of 16 bytes.
TEST(RealFftCreate, AllocatesEachTableAtItsSize) {
  // AlignedAlloc asks the heap for room to keep the raw address and to reach the boundary.
  constexpr std::size_t kSlack = sizeof(void*) + kAlignedBlockAlignment;
  struct Case {
    int order;
    std::vector<std::size_t> tables;
  };
  const Case cases[] = {
      // N = 16: N/4 + 1 sines, 3 permutation words, 2 n + 2 twiddle floats, N/2 and N/2 floats.
      {4, {32, 16, 80, 32, 32}},
      {11, {2064, 1040, 8208, 4096, 4096}},
  };
  CHeapScript heap;
  const PathScope scope(4);
  for (const Case& test : cases) {
    heap.Reset();
    ScopedSetup setup(test.order);
    ASSERT_EQ(setup.status(), FftOk);
    std::vector<std::size_t> want = {sizeof(RealFftSetup)};
    want.insert(want.end(), test.tables.begin(), test.tables.end());
    for (std::size_t& bytes : want) bytes += kSlack;
    EXPECT_EQ(heap.sizes(), want) << "order " << test.order;
  }
}

TEST(RealFftCreate, ScaleFlagsSetTheScaleWords) {
  struct Case {
    int flag;
    int order;
    int forward;
    int inverse;
    std::uint32_t factorBits;
  };
  const Case cases[] = {
      {FftScaleForwardByN, 0, 1, 0, 0x3F800000},
      {FftScaleForwardByN, 11, 1, 0, (127u - 11) << 23},
      {FftScaleInverseByN, 10, 0, 1, (127u - 10) << 23},
      {FftScaleBySqrtN, 0, 1, 1, 0x3F800000},
      {FftScaleBySqrtN, 1, 1, 1, 0x3F3504F3},
      {FftScaleBySqrtN, 11, 1, 1, 0x3F3504F3 - (5u << 23)},
      {FftScaleBySqrtN, 10, 1, 1, (127u - 5) << 23},
      {FftNoScale, 11, 0, 0, 0},
  };
  for (int path : kPaths) {
    const PathScope scope(path);
    for (const Case& test : cases) {
      ScopedSetup setup(test.order, test.flag);
      ASSERT_EQ(setup.status(), FftOk);
      EXPECT_EQ(setup->scaleForward, test.forward) << "flag " << test.flag;
      EXPECT_EQ(setup->scaleInverse, test.inverse) << "flag " << test.flag;
      EXPECT_EQ(Bits(setup->scaleFactor), test.factorBits)
          << "flag " << test.flag << " order " << test.order;
    }
  }
}

TEST(RealFftSetupRelease, ChecksAndFreesOnlyWhatTheRecordOwns) {
  CHeapScript heap;
  const PathScope scope(4);
  int size = 0;
  EXPECT_EQ(RealFftGetBufferSize(nullptr, nullptr), FftNullPointer);
  EXPECT_EQ(RealFftGetBufferSize(nullptr, &size), FftNullPointer);
  EXPECT_EQ(RealFftFree(nullptr), FftNullPointer);
  RealFftSetup released{};
  EXPECT_EQ(RealFftGetBufferSize(&released, nullptr), FftNullPointer);
  EXPECT_EQ(RealFftGetBufferSize(&released, &size), FftNotASetup);
  EXPECT_EQ(RealFftFree(&released), FftNotASetup);

  RealFftSetup* small = nullptr;
  ASSERT_EQ(RealFftCreate(&small, 2, FftNoScale, 0), FftOk);
  heap.Reset();
  EXPECT_EQ(RealFftFree(small), FftOk);
  EXPECT_EQ(heap.releases(), 1);

  RealFftSetup* large = nullptr;
  ASSERT_EQ(RealFftCreate(&large, 11, FftNoScale, 0), FftOk);
  heap.Reset();
  EXPECT_EQ(RealFftFree(large), FftOk);
  EXPECT_EQ(heap.releases(), 5);
  EXPECT_EQ(heap.live(), 0u);
}

// Tables checked against their stated examples and against values computed here; the transforms
// check the rest.
TEST(TwiddleTables, QuarterSineTableOfOrder4) {
  float sine[8] = {};
  EXPECT_EQ(BuildQuarterSineTable(4, sine), sine + 8);
  const std::uint32_t want[] = {0, Bits(0.38268343f), 0x3F3504F3, Bits(0.9238795f), 0x3F800000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Bits(sine[i]), want[i]) << "entry " << i;
}

TEST(TwiddleTables, PermutationTables) {
  std::uint32_t table[17];
  EXPECT_EQ(BuildBitReversalTable(5, table), table + 12);
  EXPECT_EQ(std::vector<std::uint32_t>(table, table + 9),
            (std::vector<std::uint32_t>{0, 8, 4, 12, 2, 10, 6, 14, 0}));
  const std::vector<std::vector<std::uint32_t>> swapLists = {
      {0, 4, 0},
      {4, 8, 0, 12, 0},
      {4, 16, 12, 24, 0, 28, 20, 8, 0},
      {4, 32, 8, 16, 12, 48, 20, 40, 28, 56, 44, 52, 0, 60, 36, 24, 0},
  };
  for (int m = 3; m <= 6; ++m) {
    BuildSwapPairList(m, table);
    const auto& want = swapLists[m - 3];
    EXPECT_EQ(std::vector<std::uint32_t>(table, table + want.size()), want) << "m " << m;
  }
}

// Real-split and companion tables of N = 16 in each path's layout.
TEST(TwiddleTables, RealSplitTablesOfOrder4) {
  float sine[8];
  BuildQuarterSineTable(4, sine);
  const float a[] = {0.5f, 0.46193975f, 0.35355338f, 0.19134171f, 0.0f};
  const float b[] = {0.5f, 0.3086583f, 0.14644662f, 0.038060248f, 0.0f};
  const float u[] = {1.0f, sine[3], sine[2], sine[1], 0.0f};
  const float v[] = {-0.0f, -sine[1], -sine[2], -sine[3], -1.0f};
  auto grouped = [](const float* first, const float* second, std::initializer_list<int> lanes) {
    std::vector<float> out;
    for (int k : lanes) out.push_back(first[k]);
    for (int k : lanes) out.push_back(second[k]);
    return out;
  };
  const std::vector<float> swappedA = grouped(a, b, {2, 1, 4, 3});
  const std::vector<float> straightA = grouped(a, b, {1, 2, 3, 4});
  const std::vector<float> pairsA = {a[0], b[0], a[1], b[1], a[2], b[2], a[3], b[3]};
  const std::vector<float> swappedU = grouped(u, v, {2, 1, 4, 3});
  const std::vector<float> straightU = grouped(u, v, {1, 2, 3, 4});
  const std::vector<float> pairsU = {u[0], v[0], u[1], v[1], u[2], v[2], u[3], v[3]};
  float table[8];
  auto check = [&](auto build, const std::vector<float>& want, const char* name) {
    EXPECT_EQ(build(4, sine, table), table + 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Bits(table[i]), Bits(want[i])) << name << " float " << i;
  };
  check(BuildRealSplitTwiddles<Path4>, swappedA, "path 4");
  check(BuildRealSplitTwiddles<Path2>, swappedA, "path 2");
  check(BuildRealSplitTwiddles<Path1>, straightA, "path 1");
  check(BuildRealSplitTwiddles<Path0>, pairsA, "path 0");
  check(BuildRealSplitCompanionTable<Path3>, swappedU, "path 3 companion");
  check(BuildRealSplitCompanionTable<Path1>, straightU, "path 1 companion");
  check(BuildRealSplitCompanionTable<Path0>, pairsU, "path 0 companion");
}

// The radix-4 tables' extents and the sign of z(0) that each path's negation gives.
TEST(TwiddleTables, Radix4TableLayoutsPerPath) {
  const int order = 12;
  std::vector<float> sine(1025 + 16);
  BuildQuarterSineTable(order, sine.data());
  std::vector<float> table(2 * 4096 + 64, 99.0f);
  auto written = [&]() {
    std::size_t count = table.size();
    while (count > 0 && table[count - 1] == 99.0f) --count;
    return count;
  };
  auto build = [&](auto builder, int m) {
    std::fill(table.begin(), table.end(), 99.0f);
    return static_cast<std::size_t>(builder(m, sine.data(), order, table.data()) - table.data());
  };
  EXPECT_EQ(build(BuildRadix4Twiddles<Path4>, 3), 0u);
  EXPECT_EQ(written(), 0u);
  EXPECT_EQ(build(BuildRadix4Twiddles<Path0>, 3), 20u);
  EXPECT_EQ(written(), 18u);
  EXPECT_EQ(build(BuildRadix4Twiddles<Path4>, 10), 2048u);
  EXPECT_EQ(written(), 2040u);
  EXPECT_EQ(build(BuildRadix4Twiddles<Path4>, 11), 4096u);
  EXPECT_EQ(written(), 4088u);
  EXPECT_EQ(build(BuildRadix4Twiddles<Path2>, 11), 4096u);
  EXPECT_EQ(written(), 4080u);
  // The first group of path 2's odd table belongs to the stage of length 32.
  EXPECT_EQ(table[1], static_cast<float>(std::cos(2 * std::numbers::pi / 32)));
  EXPECT_EQ(build(BuildRadix4Twiddles<Path0>, 10), 1544u);
  EXPECT_EQ(written(), 1542u);
  // The record for k = n/4: 0, -1, -1, -0, -0, 1.
  const std::uint32_t lastRecord[] = {0,          0xBF800000, 0xBF800000,
                                      0x80000000, 0x80000000, 0x3F800000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Bits(table[1536 + i]), lastRecord[i]);
  EXPECT_EQ(Bits(table[1]), 0x80000000u);  // z(0) on path 0

  const std::uint32_t zeroOfPath[] = {0, 0, 0, 0x80000000, 0};
  auto firstNegSin = [&](auto builder) {
    build(builder, 4);
    return Bits(table[4]);
  };
  EXPECT_EQ(firstNegSin(BuildRadix4Twiddles<Path4>), zeroOfPath[4]);
  EXPECT_EQ(firstNegSin(BuildRadix4Twiddles<Path3>), zeroOfPath[3]);
  EXPECT_EQ(firstNegSin(BuildRadix4Twiddles<Path2>), zeroOfPath[2]);
  EXPECT_EQ(firstNegSin(BuildRadix4Twiddles<Path1>), zeroOfPath[1]);
  // Radix-2 tables always flip the sign: z(0) is -0.
  EXPECT_EQ(build(BuildRadix2Twiddles<Path4>, 11), 1024u);
  EXPECT_EQ(Bits(table[0]), 0x3F800000u);
  EXPECT_EQ(Bits(table[1]), 0x80000000u);
  EXPECT_EQ(build(BuildRadix2Twiddles<Path1>, 11), 2048u);
  EXPECT_EQ(written(), 1024u);
  EXPECT_EQ(Bits(table[4]), 0x80000000u);
}

}  // namespace
}  // namespace sonvik
