/*
 * Tests the path-1 kernels: block passes, the single-call transform with built-in bit reversal,
 * scaling, recombination and bit-reversed copy. Most are repeated at several float offsets,
 * because alignment may change the route through a kernel but not its result. Work areas are
 * filled with a sentinel beforehand, which shows whether a kernel wrote to them. Results are
 * checked against the reference FFT within a tolerance, or by bits where values are only moved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>

#include "dsp/path1/path1_kernels.h"
#include "tests/dsp/path1/path1_tables.h"
#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

constexpr double kTolerance = 1e-6;  // of the largest bin
// Exactly representable as a float, so an untouched slot compares equal without any tolerance.
constexpr float kSentinel = -12345.0f;

// Exact comparison: a single changed float fails it, and a NaN written by a kernel also counts as
// a change. An empty array passes.
bool AllEqual(const AlignedFloats& a, float value) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a.data()[i] != value) return false;
  }
  return true;
}

AlignedFloats Sentinels(std::size_t count) {
  AlignedFloats a(count);
  for (std::size_t i = 0; i < count; ++i) a[i] = kSentinel;
  return a;
}

// Interleave 1 leaves pairs of real and imaginary parts; 0 leaves split blocks, which Unsplit
// turns back into pairs before the comparison.
TEST(Path1BlockPasses, TransformBitReversedInputAtEveryOrderAndAlignment) {
  for (int m = 3; m <= 10; ++m) {
    const int n = 1 << m;
    const AlignedFloats twiddles = Path1Radix4Table(m);
    const std::vector<float> x = RandomFloats(2 * n, 100 + m);
    const ComplexVector want = ReferenceFft(ToComplex(x.data(), n));
    for (std::size_t offset : {0u, 1u, 2u}) {
      for (int interleave : {1, 0}) {
        SCOPED_TRACE(testing::Message()
                     << "m " << m << " offset " << offset << " interleave " << interleave);
        AlignedFloats data(BitReversed(x, n), offset);
        // As many floats as the data itself, 2n, made afresh for each run so that writes from an
        // earlier one cannot show.
        AlignedFloats work = Sentinels(2 * n);
        Radix4BlockPasses_Path1(data.data(), n, twiddles.data(), work.data(), interleave);
        const std::vector<float> got = interleave == 1
                                           ? std::vector<float>(data.data(), data.data() + 2 * n)
                                           : Unsplit(data.data(), n);
        EXPECT_LT(RelativeError(got.data(), want), kTolerance);
        // Aligned data is transformed where it lies.
        if (offset == 0) {
          EXPECT_TRUE(AllEqual(work, kSentinel));
        }
      }
    }
  }
}

// Here the input is in natural order and the kernel reorders it through the index table, unlike
// the block passes, which want it reordered beforehand.
TEST(Path1SingleCall, FusesTheBitReversalAtEveryOrderAndPlacement) {
  enum class Placement { kAlignedCopy, kInPlace, kUnalignedCopy };
  for (int m = 3; m <= 10; ++m) {
    const int n = 1 << m;
    const AlignedFloats twiddles = Path1Radix4Table(m);
    const std::vector<std::uint32_t> index = BitReversalIndexTable(m);
    const std::vector<float> x = RandomFloats(2 * n, 200 + m);
    const ComplexVector want = ReferenceFft(ToComplex(x.data(), n));
    for (Placement placement :
         {Placement::kAlignedCopy, Placement::kInPlace, Placement::kUnalignedCopy}) {
      SCOPED_TRACE(testing::Message() << "m " << m << " placement " << static_cast<int>(placement));
      AlignedFloats src(x, 0);
      AlignedFloats separate(2 * n, placement == Placement::kUnalignedCopy ? 1 : 0);
      // In place, the destination is the source's own storage and the separate array goes unused.
      float* dst = placement == Placement::kInPlace ? src.data() : separate.data();
      AlignedFloats work = Sentinels(2 * n);
      ComplexFftSingleCall_Path1(src.data(), dst, n, twiddles.data(), index.data(), work.data());
      EXPECT_LT(RelativeError(dst, want), kTolerance);
      // An in-place run overwrites its source, so only the two copying placements can promise to
      // preserve it.
      if (placement != Placement::kInPlace) {
        EXPECT_TRUE(SameBits(src.data(), x.data(), x.size()));
      }
      // The work area must stay untouched for an aligned copy; nothing is asserted about it for
      // the other two placements.
      if (placement == Placement::kAlignedCopy) {
        EXPECT_TRUE(AllEqual(work, kSentinel));
      }
    }
  }
}

// Four consecutive offsets put the start at each float position within 16 bytes, and counts up to
// 40 cover many lengths of leftover values. The last scaled index is 40, so 0 and 41 to 47 remain
// as guards.
TEST(Path1ScaleFloats, ScalesEachValueOnceAndNothingBeside) {
  const float scale = 0.37f;
  for (int count = -1; count <= 40; ++count) {
    for (std::size_t offset = 0; offset < 4; ++offset) {
      SCOPED_TRACE(testing::Message() << "count " << count << " offset " << offset);
      const std::vector<float> values = RandomFloats(48, 7);
      AlignedFloats data(values, offset);
      ScaleFloats_Path1(scale, data.data() + 1, count);
      for (int i = 0; i < 48; ++i) {
        const bool inside = i >= 1 && i < 1 + count;
        EXPECT_EQ(data[i], inside ? values[i] * scale : values[i]) << "at " << i;
      }
    }
  }
}

TEST(Path1Recombine, GivesThePackedRealSpectrum) {
  for (int n : {4, 8, 16, 32, 64, 1024, 2048}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const std::vector<float> x = RandomFloats(2 * n, 300 + n);
    AlignedFloats data(PackedHalfSpectrum(x), 0);
    // Saved before the recombination overwrites the data, so that the shifted run starts from the
    // same values.
    const std::vector<float> input(data.data(), data.data() + 2 * n);
    const AlignedFloats table = Path1RealSplitTable(n);
    RealSpectrumRecombine_Path1(data.data(), n, 1, table.data());
    EXPECT_LT(RelativeError(data.data(), ReferenceRealSpectrum(x)), kTolerance);
    // Data that is only float-aligned gives the same bits.
    AlignedFloats shifted(input, 1);
    RealSpectrumRecombine_Path1(shifted.data(), n, 1, table.data());
    // Equal bits, not just close values: the route for unaligned data has to round exactly as the
    // aligned one does.
    EXPECT_TRUE(SameBits(shifted.data(), data.data(), input.size()));
  }
}

// With n = 2 only slot 0 and the middle value exist, so nothing is left to combine; the middle is
// at floats 2 and 3. This size also uses the short table layout of plain pairs.
TEST(Path1Recombine, ConjugatesTheMiddleValueAndLeavesSlotZero) {
  for (int n : {2, 8}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    AlignedFloats data(2 * n);
    const std::uint32_t payload[2] = {0x7FC01234u, 0xFF800001u};  // NaNs are not looked at
    std::memcpy(data.data(), payload, sizeof payload);
    data[n] = 5.0f;
    data[n + 1] = 0.0f;
    const AlignedFloats table = Path1RealSplitTable(n);
    RealSpectrumRecombine_Path1(data.data(), n, 1, table.data());
    EXPECT_TRUE(SameBits(data.data(), payload, std::size(payload)));
    EXPECT_EQ(data[n], 5.0f);
    EXPECT_TRUE(std::signbit(data[n + 1]));
  }
}

// Mode 1 is the forward step and mode 2 the inverse; path 0 instead takes modes of 0 or less as
// the inverse, so the mode values cannot be carried over from its tests.
TEST(Path1Recombine, InversePreprocessingUndoesTheForwardStep) {
  // Forward then inverse leaves z(k) as the conjugate of the former z(n - k).
  for (int n : {4, 16, 256}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const std::vector<float> z = RandomFloats(2 * n, 400 + n);
    AlignedFloats data(z, 0);
    const AlignedFloats table = Path1RealSplitTable(n);
    RealSpectrumRecombine_Path1(data.data(), n, 1, table.data());
    RealSpectrumRecombine_Path1(data.data(), n, 2, table.data());
    for (int k = 1; k < n; ++k) {
      // The middle value is conjugated rather than paired with another, so the mirror relation is
      // not asserted for it.
      if (k == n / 2) continue;
      EXPECT_NEAR(data[2 * k], z[2 * (n - k)], 1e-5) << k;
      EXPECT_NEAR(data[2 * k + 1], -z[2 * (n - k) + 1], 1e-5) << k;
    }
  }
}

// Forcing the eight exponent bits to ones leaves sign and fraction random. A fraction of zero
// gives an infinity, anything else a NaN, quiet or signalling by its top bit.
std::vector<float> RandomBitPatterns(int count, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<float> values(static_cast<std::size_t>(count));
  for (float& v : values) {
    const std::uint32_t bits = generator() | 0x7F800000u;  // infinities and NaNs of every kind
    std::memcpy(&v, &bits, sizeof v);
  }
  return values;
}

// The comparisons go by bits because a NaN is not equal even to itself. Orders below 3 pass an
// empty pair list.
TEST(Path1BitReverseCopy, MovesEveryValueBitForBit) {
  for (int m = 0; m <= 12; ++m) {
    const int n = 1 << m;
    const std::vector<std::uint32_t> list = m >= 3 ? SwapPairList(m) : std::vector<std::uint32_t>{};
    const std::vector<float> x = RandomBitPatterns(2 * n, 500 + m);
    const std::vector<float> want = BitReversed(x, n);
    // A one-float offset leaves 4-byte alignment only and takes the single-float moves.
    for (std::size_t srcOffset : {0u, 1u}) {
      for (std::size_t dstOffset : {0u, 1u}) {
        SCOPED_TRACE(testing::Message()
                     << "m " << m << " offsets " << srcOffset << " " << dstOffset);
        const AlignedFloats src(x, srcOffset);
        AlignedFloats dst(2 * n, dstOffset);
        BitReverseCopy_Path1(src.data(), dst.data(), n, list.data());
        EXPECT_TRUE(SameBits(dst.data(), want.data(), want.size()));
        // Reordering goes from src to dst, so the source must keep its natural order.
        EXPECT_TRUE(SameBits(src.data(), x.data(), x.size()));
      }
    }
  }
}

}  // namespace
}  // namespace sonvik
