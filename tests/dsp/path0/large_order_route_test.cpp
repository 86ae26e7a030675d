#include "dsp/path0/large_order_route.h"

#include <gtest/gtest.h>

#include "dsp/path0/path0_kernels.h"
#include "dsp/path_traits.h"
#include "tests/dsp/path0/path0_tables.h"
#include "tests/support/fft_reference.h"
#include "tests/support/large_order_route_cases.h"
#include "tests/support/large_order_test_setup.h"

namespace sonvik {
namespace {

struct Path0Layout {
  static int Split(int m) { return LargeOrderSplit<Path0>(m); }
  static AlignedFloats Radix4(int order) { return Path0Radix4Table(1 << order); }
  static AlignedFloats Halves(int order) { return Path0HalvesTable(order); }
  static constexpr bool kColumnPairs = true;
  static constexpr std::size_t kPieceWorkFloats = 0;
  static void Transform(const RealFftSetup* setup, float* data, int m, float* work) {
    FourStepTransform_Path0(setup, data, m, work);
  }
};

constexpr auto Route = RunLargeOrderRoute<Path0Layout>;

// Orders by route: the halves route with one join level (11) and two (12); four-step levels with
// rows of 2^8, 2^9 and 2^10 (13, 17, 19); rows taking the halves route (21, 22); two four-step
// levels, the first at 23.
TEST(Path0LargeOrderRoute, MatchesTheReferenceOnEveryRoute) {
  ExpectRouteMatchesReference(Route, {11, 12, 13, 17, 19, 21});
}

TEST(Path0LargeOrderRoute, SampledBinsOfTheLongestRoutes) {
  ExpectSampledBinsMatch(Route, {22, 23});
}

TEST(Path0LargeOrderRoute, ScalesEveryValueOnceAndNeedsOnlyFloatAlignment) {
  ExpectScaledOnceAndAlignmentFree(Route, {11, 12, 13, 21}, 1);
}

TEST(Path0HalvesJoin, JoinsPiecesLevelByLevel) {
  // Four transformed pieces of 1024 joined in two levels, with runs shorter than a quarter.
  const int n = 4096;
  const std::vector<float> x = RandomFloats(2 * n, 1600);
  const AlignedFloats halves = Path0HalvesTable(12);
  const AlignedFloats radix4 = Path0Radix4Table(1024);
  AlignedFloats data(BitReversed(x, n), 1);
  for (int piece = 0; piece < 4; ++piece) {
    Radix4BlockPasses_Path0(data.data() + 2048 * piece, 1024, radix4.data());
  }
  HalvesJoinPass_Path0(data.data(), n, 1024, halves.data(), 100);
  EXPECT_LT(RelativeError(data.data(), ReferenceFft(ToComplex(x.data(), n))), 1e-6);
}

}  // namespace
}  // namespace sonvik
