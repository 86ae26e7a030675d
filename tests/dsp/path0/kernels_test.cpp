/*
 * Tests the path-0 kernels one by one: block passes, scaling, real-spectrum recombination and
 * bit-reversed copy. Transforms are held to a relative tolerance against the reference, while
 * copies and untouched slots are compared by bits. The tables come from the test's own builders,
 * so a kernel is checked against the layout and not against the library's set-up code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>

#include "dsp/path0/path0_kernels.h"
#include "tests/dsp/path0/path0_tables.h"
#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

constexpr double kTolerance = 1e-6;  // of the largest bin

TEST(Path0BlockPasses, TransformBitReversedInputAtEveryOrder) {
  // Orders 2 to 5 run only the written-out first stages; a one-float offset shows that no
  // alignment beyond a float's is needed.
  for (int m = 2; m <= 10; ++m) {
    const int n = 1 << m;
    const AlignedFloats twiddles = Path0Radix4Table(n);
    const std::vector<float> x = RandomFloats(2 * n, 600 + m);
    const ComplexVector want = ReferenceFft(ToComplex(x.data(), n));
    for (std::size_t offset : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "m " << m << " offset " << offset);
      // The passes work in place and expect bit-reversed input, so the data is rebuilt for the
      // second offset.
      AlignedFloats data(BitReversed(x, n), offset);
      Radix4BlockPasses_Path0(data.data(), n, twiddles.data());
      EXPECT_LT(RelativeError(data.data(), want), kTolerance);
    }
  }
}

// Counts of -1 and 0 must leave everything alone. With count 12 the scaled values are 1 to 12, so
// index 0 and indices 13 to 15 stay as guards on both sides.
TEST(Path0ScaleFloats, ScalesEachValueOnceAndNothingBeside) {
  const float scale = 0.37f;
  for (int count = -1; count <= 12; ++count) {
    SCOPED_TRACE(testing::Message() << "count " << count);
    const std::vector<float> values = RandomFloats(16, 8);
    AlignedFloats data(values, 1);
    ScaleFloats_Path0(scale, data.data() + 1, count);
    for (int i = 0; i < 16; ++i) {
      const bool inside = i >= 1 && i < 1 + count;
      EXPECT_EQ(data[i], inside ? values[i] * scale : values[i]) << "at " << i;
    }
  }
}

TEST(Path0Recombine, GivesThePackedRealSpectrum) {
  for (int n : {4, 8, 16, 1024, 2048}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const std::vector<float> x = RandomFloats(2 * n, 700 + n);
    // The 2n real points are handled as n complex values, which is why the arrays hold 2n floats
    // and the table is built for n.
    AlignedFloats data(PackedHalfSpectrum(x), 0);
    const AlignedFloats table = Path0RealSplitTable(n);
    RealSpectrumRecombine_Path0(data.data(), n, 1, table.data());
    EXPECT_LT(RelativeError(data.data(), ReferenceRealSpectrum(x)), kTolerance);
  }
}

// Slot 0 holds NaN patterns that arithmetic could alter, so a bit match shows it was left alone.
// For n = 8 the middle value is number 4, at floats 8 and 9.
TEST(Path0Recombine, ConjugatesTheMiddleValueAndLeavesSlotZero) {
  const int n = 8;
  AlignedFloats data(2 * n);
  const std::uint32_t payload[2] = {0x7FA00001u, 0xFFC00000u};
  std::memcpy(data.data(), payload, sizeof payload);
  data[n] = 5.0f;
  data[n + 1] = 0.0f;
  const AlignedFloats table = Path0RealSplitTable(n);
  RealSpectrumRecombine_Path0(data.data(), n, 1, table.data());
  EXPECT_TRUE(SameBits(data.data(), payload, std::size(payload)));
  EXPECT_EQ(data[n], 5.0f);
  // Conjugating 5 + 0i gives 5 - 0i; only the sign bit tells -0 from +0, since the two compare
  // equal.
  EXPECT_TRUE(std::signbit(data[n + 1]));
}

TEST(Path0Recombine, InversePreprocessingUndoesTheForwardStep) {
  // Forward then inverse leaves z(k) as the conjugate of the former z(n - k); any mode of 0 or
  // less is the inverse.
  for (int mode : {0, -3}) {
    const int n = 64;
    const std::vector<float> z = RandomFloats(2 * n, 800);
    AlignedFloats data(z, 0);
    const AlignedFloats table = Path0RealSplitTable(n);
    // Mode 7 stands for the forward step here, showing that a positive mode need not be 1.
    RealSpectrumRecombine_Path0(data.data(), n, 7, table.data());
    RealSpectrumRecombine_Path0(data.data(), n, mode, table.data());
    for (int k = 1; k < n; ++k) {
      // The middle value is its own mirror, n - k = k, and the forward step conjugates it instead
      // of combining a pair, so the relation below is not asserted for it.
      if (k == n / 2) continue;
      EXPECT_NEAR(data[2 * k], z[2 * (n - k)], 1e-5) << k;
      EXPECT_NEAR(data[2 * k + 1], -z[2 * (n - k) + 1], 1e-5) << k;
    }
  }
}

TEST(Path0BitReverseCopy, MovesEveryValueBitForBit) {
  std::mt19937 generator(900);
  for (int m = 0; m <= 12; ++m) {
    const int n = 1 << m;
    // Orders 0 to 2 get an empty list, so the copy must manage these sizes without reading any
    // pairs.
    const std::vector<std::uint32_t> list = m >= 3 ? SwapPairList(m) : std::vector<std::uint32_t>{};
    std::vector<float> x(2 * static_cast<std::size_t>(n));
    for (float& v : x) {
      // Signalling NaNs must not pass through the x87 unit, which would quiet them.
      const std::uint32_t bits = (generator() & 0x803FFFFFu) | 0x7F800001u;
      std::memcpy(&v, &bits, sizeof v);
    }
    SCOPED_TRACE(testing::Message() << "m " << m);
    const AlignedFloats src(x, 1);
    AlignedFloats dst(2 * n, 1);
    BitReverseCopy_Path0(src.data(), dst.data(), n, list.data());
    const std::vector<float> want = BitReversed(x, n);
    EXPECT_TRUE(SameBits(dst.data(), want.data(), want.size()));
    EXPECT_TRUE(SameBits(src.data(), x.data(), x.size()));
  }
}

}  // namespace
}  // namespace sonvik
