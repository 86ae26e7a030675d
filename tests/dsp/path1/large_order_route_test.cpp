/*
 * Runs the large-order transforms of path 1 through test cases shared with other paths, and checks
 * the join of two halves on its own. A small layout type supplies the tables, the split and the
 * transform call; binding it to the shared runner gives one callable that the cases take along
 * with a list of orders.
 */
#include "dsp/path1/large_order_route.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dsp/path1/path1_kernels.h"
#include "dsp/path_traits.h"
#include "tests/dsp/path1/path1_tables.h"
#include "tests/support/fft_reference.h"
#include "tests/support/large_order_route_cases.h"
#include "tests/support/large_order_test_setup.h"

namespace sonvik {
namespace {

// Passed as a template argument, so the runner finds these members by name at compile time;
// renaming one breaks the build, not a test.
struct Path1Layout {
  static int Split(int m) { return LargeOrderSplit<Path1>(m); }
  static AlignedFloats Radix4(int order) { return Path1Radix4Table(order); }
  static AlignedFloats Halves(int order) { return Path1HalvesTable(order); }
  static constexpr bool kColumnPairs = false;
  static constexpr std::size_t kPieceWorkFloats = 2;
  static void Transform(const RealFftSetup* setup, float* data, int m, float* work) {
    FourStepTransform_Path1(setup, data, m, work);
  }
};

constexpr auto Route = RunLargeOrderRoute<Path1Layout>;

// Orders by route: the halves route with one join level (11) and two (12); four-step levels with
// rows of 2^8, 2^9 and 2^10 (13, 17, 19); rows taking the halves route (21, 22); two four-step
// levels, the first at 23.
TEST(Path1LargeOrderRoute, MatchesTheReferenceOnEveryRoute) {
  ExpectRouteMatchesReference(Route, {11, 12, 13, 17, 19, 21});
}

TEST(Path1LargeOrderRoute, SampledBinsOfTheLongestRoutes) {
  // At 2^22 and 2^23 points only sampled bins are compared, not the whole spectrum.
  ExpectSampledBinsMatch(Route, {22, 23});
}

TEST(Path1LargeOrderRoute, ScalesEveryValueOnceAndNeedsOnlyEightByteAlignment) {
  // The last argument is 2 floats, that is 8 bytes; path 0 passes 1 for its 4-byte case.
  ExpectScaledOnceAndAlignmentFree(Route, {11, 12, 13, 21}, 2);
}

TEST(Path1HalvesJoin, LeavesSplitBlocksOrInterleavedPairs) {
  // Two transformed halves of 1024 in split blocks joined into the transform of 2048.
  const int n = 2048;
  const std::vector<float> x = RandomFloats(2 * n, 1500);
  const AlignedFloats halves = Path1HalvesTable(11);
  const AlignedFloats radix4 = Path1Radix4Table(10);
  const ComplexVector want = ReferenceFft(ToComplex(x.data(), n));
  for (int interleave : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "interleave " << interleave);
    // Bit reversal puts the even-numbered samples in the first half and the odd ones in the
    // second, so each half can be transformed as 1024 points of its own.
    AlignedFloats data(BitReversed(x, n), 0);
    // The pieces stay split, with interleave 0, whatever the join is to produce. No work area is
    // passed, as aligned data is transformed where it lies.
    Radix4BlockPasses_Path1(data.data(), 1024, radix4.data(), nullptr, 0);
    Radix4BlockPasses_Path1(data.data() + 2048, 1024, radix4.data(), nullptr, 0);
    HalvesJoinPass_Path1(data.data(), n, halves.data(), interleave);
    const std::vector<float> got = interleave == 1
                                       ? std::vector<float>(data.data(), data.data() + 2 * n)
                                       : Unsplit(data.data(), n);
    EXPECT_LT(RelativeError(got.data(), want), 1e-6);
  }
}

}  // namespace
}  // namespace sonvik
