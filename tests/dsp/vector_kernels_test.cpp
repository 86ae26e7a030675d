// The vector kernels of paths 2 to 4, called directly with the tables of a set-up, at the
// placements and alignments the driver does not exercise on its own.

#include "dsp/sse/vector_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/dsp/path_scope.h"
#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

constexpr double kTolerance = 1e-6;
// Filled writes it and Untouched looks for it, so a float that still holds this value counts as
// not written.
constexpr float kSentinel = -12345.0f;

// The eight extra floats lie past the asked count and hold the same value, which lets a test see a
// write beyond the end.
AlignedFloats Filled(std::size_t count, std::size_t offset, float value) {
  AlignedFloats out(count + 8, offset);
  for (std::size_t i = 0; i < count + 8; ++i) out[i] = value;
  return out;
}

AlignedFloats CopyOf(const std::vector<float>& values, std::size_t offset) {
  // Filling comes first, so the copy overwrites just the leading values and the eight guard floats
  // behind them keep the sentinel.
  AlignedFloats out = Filled(values.size(), offset, kSentinel);
  std::memcpy(out.data(), values.data(), values.size() * sizeof(float));
  return out;
}

bool Untouched(const float* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (from[i] != kSentinel) return false;
  }
  return true;
}

template <class Path>
void ExpectBitReversalEverywhere() {
  for (int m = 3; m <= 17; ++m) {
    const int n = 1 << m;
    const std::size_t floats = 2 * static_cast<std::size_t>(n);
    const std::vector<std::uint32_t> table = BitReversalIndexTable(m);
    const std::vector<float> x = RandomFloats(static_cast<int>(floats), 50 + m);
    const std::vector<float> want = BitReversed(x, n);
    // An offset of 2 floats is 8 bytes, one complex value, so the copy is tried with source and
    // destination aligned alike and differently.
    for (std::size_t srcOffset : {0u, 2u}) {
      for (std::size_t dstOffset : {0u, 2u}) {
        SCOPED_TRACE(testing::Message() << "path " << Path::kIndex << " m " << m << " offsets "
                                        << srcOffset << ", " << dstOffset);
        const AlignedFloats src = CopyOf(x, srcOffset);
        AlignedFloats dst = Filled(floats, dstOffset, kSentinel);
        BitReverseCopy<Path>(src.data(), dst.data(), n, table.data());
        ASSERT_TRUE(SameBits(dst.data(), want.data(), floats));
        EXPECT_TRUE(Untouched(dst.data() + floats, 8));
        EXPECT_TRUE(SameBits(src.data(), x.data(), floats));
      }
      // In place there is one buffer, so this runs once per source offset, outside the destination
      // loop.
      AlignedFloats data = CopyOf(x, srcOffset);
      BitReverseInPlace<Path>(data.data(), n, table.data());
      ASSERT_TRUE(SameBits(data.data(), want.data(), floats)) << "in place, m " << m;
      EXPECT_TRUE(Untouched(data.data() + floats, 8));
    }
  }
}

TEST(VectorBitReverse, CopyAndInPlaceAtEveryOrderAndAlignment) {
  ExpectBitReversalEverywhere<Path2>();
  ExpectBitReversalEverywhere<Path3>();
  ExpectBitReversalEverywhere<Path4>();
}

// The radix-4 table and permutation of a half-length order, as the set-up of order m + 1 holds
// them on this path.
struct Tables {
  // For m = 3 the set-up has order 4: 16 real values, handled as 8 complex points.
  explicit Tables(int path, int m) : scope(path), setup(m + 1) {}
  // Members are built in declaration order and destroyed in reverse, so the path scope begins
  // before the set-up is built and outlasts it. Swapping the two fields would build the set-up
  // outside the scope.
  PathScope scope;
  ScopedSetup setup;
};

// The aligned out-of-place result is checked against the reference transform within the tolerance.
// It then becomes the yardstick itself: the other placements must match it bit for bit, so
// alignment may change the route taken but not the rounding.
template <class Path>
void ExpectSingleCallPlacements(int m) {
  SCOPED_TRACE(testing::Message() << "path " << Path::kIndex << " m " << m);
  const int n = 1 << m;
  const std::size_t floats = 2 * static_cast<std::size_t>(n);
  const Tables tables(Path::kIndex, m);
  const float* twiddles = tables.setup->twiddles;
  const std::uint32_t* permutation = tables.setup->permutation;
  const std::vector<float> x = RandomFloats(static_cast<int>(floats), 60 + m);
  const ComplexVector want = ReferenceFft(ToComplex(x.data(), n));

  // Out of place into an aligned destination: the work area stays untouched.
  const AlignedFloats src = CopyOf(x, 0);
  AlignedFloats reference = Filled(floats, 0, 0.0f);
  AlignedFloats work = Filled(floats, 0, kSentinel);
  ComplexFftSingleCall<Path>(src.data(), reference.data(), n, twiddles, permutation, work.data());
  EXPECT_LT(RelativeError(reference.data(), want), kTolerance);
  // Must stand before the calls below: they are handed the same work area, and nothing is asserted
  // about what they leave in it.
  EXPECT_TRUE(Untouched(work.data(), floats));
  EXPECT_TRUE(SameBits(src.data(), x.data(), floats));

  // Misaligned source or destination, and in place: the same bits.
  for (std::size_t offset : {1u, 2u}) {
    // An offset of 1 float is 4 bytes, so not even a single complex value sits on an 8-byte
    // boundary. Source and destination move together.
    const AlignedFloats shifted = CopyOf(x, offset);
    AlignedFloats dst = Filled(floats, offset, kSentinel);
    ComplexFftSingleCall<Path>(shifted.data(), dst.data(), n, twiddles, permutation, work.data());
    EXPECT_TRUE(SameBits(dst.data(), reference.data(), floats)) << "offset " << offset;
    EXPECT_TRUE(Untouched(dst.data() + floats, 8));
  }
  AlignedFloats data = CopyOf(x, 0);
  ComplexFftSingleCall<Path>(data.data(), data.data(), n, twiddles, permutation, work.data());
  EXPECT_TRUE(SameBits(data.data(), reference.data(), floats)) << "in place";
}

template <class Path>
void ExpectSingleCallEverywhere() {
  for (int m : {3, 4, 5, 10, 11, 12, Path::kSingleCallOrderLimit}) {
    ExpectSingleCallPlacements<Path>(m);
  }
}

TEST(VectorSingleCall, PlacementsAndAlignmentsGiveTheSameBits) {
  ExpectSingleCallEverywhere<Path2>();
  ExpectSingleCallEverywhere<Path3>();
  ExpectSingleCallEverywhere<Path4>();
}

TEST(VectorSingleCall, EightPointsNeedNoTables) {
  const std::vector<float> x = RandomFloats(16, 7);
  std::vector<float> withTables(16);
  {
    // The inner block ends the path scope and the set-up before the second call, which gets no
    // tables and runs in place on another path.
    const Tables tables(4, 3);
    ComplexFftSingleCall<Path4>(x.data(), withTables.data(), 8, tables.setup->twiddles,
                                tables.setup->permutation, nullptr);
  }
  std::vector<float> without = x;
  ComplexFftSingleCall<Path2>(without.data(), without.data(), 8, nullptr, nullptr, nullptr);
  EXPECT_EQ(without, withTables);
  EXPECT_LT(RelativeError(without.data(), ReferenceFft(ToComplex(x.data(), 8))), kTolerance);
}

template <class Path>
void ExpectBlockPasses(int m) {
  SCOPED_TRACE(testing::Message() << "path " << Path::kIndex << " m " << m);
  const int n = 1 << m;
  const std::size_t floats = 2 * static_cast<std::size_t>(n);
  const Tables tables(Path::kIndex, m);
  const std::vector<float> x = RandomFloats(static_cast<int>(floats), 70 + m);
  const ComplexVector want = ReferenceFft(ToComplex(x.data(), n));
  // The block passes do no reordering, so their input must already be in bit-reversed order.
  const std::vector<float> reversed = BitReversed(x, n);

  AlignedFloats aligned = CopyOf(reversed, 0);
  AlignedFloats work = Filled(floats, 0, kSentinel);
  Radix4BlockPasses<Path>(aligned.data(), n, tables.setup->twiddles, work.data(), 1);
  EXPECT_LT(RelativeError(aligned.data(), want), kTolerance);
  EXPECT_TRUE(Untouched(work.data(), floats));
  for (std::size_t offset : {1u, 2u}) {
    // The passes work in place, so each mode starts from a fresh copy. The result of mode 1 is
    // compared as it lies; those of 0 and 2 go through Unsplit first.
    for (int interleave : {1, 0, 2}) {
      AlignedFloats data = CopyOf(reversed, offset);
      Radix4BlockPasses<Path>(data.data(), n, tables.setup->twiddles, work.data(), interleave);
      const std::vector<float> got = interleave == 1
                                         ? std::vector<float>(data.data(), data.data() + floats)
                                         : Unsplit(data.data(), n);
      EXPECT_TRUE(SameBits(got.data(), aligned.data(), floats))
          << "offset " << offset << " interleave " << interleave;
    }
  }
}

TEST(VectorBlockPasses, SmallestAndBlockedSizesAtEveryAlignment) {
  for (int m : {5, 6, 12, 13}) {
    ExpectBlockPasses<Path2>(m);
    ExpectBlockPasses<Path3>(m);
    ExpectBlockPasses<Path4>(m);
  }
}

TEST(VectorRecombine, TheMiddleValueOnlyChangesSign) {
  const Tables tables(4, 3);
  std::vector<float> data(16, 0.0f);
  data[0] = 3.0f;
  data[1] = 9.0f;
  data[8] = 5.0f;  // value n/2 = 4 holds (5, +0)
  RealSpectrumRecombine<Path4>(data.data(), 8, 1, tables.setup->realSplitTwiddles);
  EXPECT_EQ(data[0], 3.0f);
  EXPECT_EQ(data[1], 9.0f);
  EXPECT_EQ(data[8], 5.0f);
  // The +0 has become -0, which needs a look at the bits: as floats the two are equal.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(data[9]), 0x80000000u);
}

TEST(VectorScaleFloats, ScalesExactlyTheValuesAskedFor) {
  // Counts of -1 and 0 must write nothing.
  for (int count = -1; count <= 40; ++count) {
    for (std::size_t offset = 0; offset < 4; ++offset) {
      AlignedFloats data = Filled(48, offset, 3.0f);
      // Starting at index 1 leaves index 0 as a guard in front: for count 3, indices 1 to 3 become
      // 1.5 and the rest stay 3.
      ScaleFloats<Path3>(0.5f, data.data() + 1, count);
      // Filled(48) holds 56 floats, so reading 50 stays inside, and at count 40 indices 41 to 49
      // are still checked.
      for (int i = 0; i < 50; ++i) {
        const bool inside = i >= 1 && i <= count;
        ASSERT_EQ(data[i], inside ? 1.5f : 3.0f) << "count " << count << " offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace sonvik
