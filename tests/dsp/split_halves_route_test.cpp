// The split-halves route of paths 2 to 4. No split table of these paths sends an order to it, so
// it runs here directly, with a record that holds its tables.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "dsp/path_traits.h"
#include "dsp/real_fft.h"
#include "dsp/sse/large_order_kernels.h"
#include "dsp/twiddle_tables.h"
#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

constexpr double kTolerance = 1e-6;  // of the largest value

// A record for the route of order m on `Path`: the radix-4 table of the pieces' order B at word 9
// and the radix-2 table of order m at word 10, from the quarter sine table of order m + 1.
template <class Path>
class HalvesSetup {
 public:
  HalvesSetup(int m, float scale) {
    const int order = m + 1;
    constexpr int kPieceOrder = Path::kTableOrderLimit;
    sine_ = AlignedFloats((std::size_t{1} << order) / 4 + 4);
    BuildQuarterSineTable(order, sine_.data());
    radix4_ = AlignedFloats(std::size_t{2} << kPieceOrder);
    BuildRadix4Twiddles<Path>(kPieceOrder, sine_.data(), order, radix4_.data());
    radix2_ = AlignedFloats((std::size_t{1} << m) / 2);
    BuildRadix2Twiddles<Path>(m, sine_.data(), order, radix2_.data());
    work_ = AlignedFloats(std::size_t{2} << kPieceOrder);
    setup_.kind = kRealFftSetupKind;
    setup_.order = order;
    setup_.scaleForward = scale != 0.0f ? 1 : 0;
    setup_.scaleFactor = scale;
    setup_.twiddles = radix4_.data();
    setup_.radix2Twiddles = radix2_.data();
  }

  /// The route on the bit-reversed copy of the natural-order values x, placed `offset` floats
  /// past a 64-byte boundary.
  std::vector<float> Run(const std::vector<float>& x, std::size_t offset) {
    const int n = static_cast<int>(x.size() / 2);
    AlignedFloats data(BitReversed(x, n), offset);
    SplitHalvesTransform<Path>(&setup_, data.data(), n, work_.data());
    return std::vector<float>(data.data(), data.data() + x.size());
  }

 private:
  RealFftSetup setup_{};
  AlignedFloats sine_{0};
  AlignedFloats radix4_{0};
  AlignedFloats radix2_{0};
  AlignedFloats work_{0};
};

// Pieces transformed and joined against the reference; scaled by a power of two, which commutes
// with rounding, the route gives the plain bits times the scale when it scales each value once;
// data on an 8-byte boundary gives the same bits as aligned data.
template <class Path>
void ExpectRouteOfOrder(int m) {
  SCOPED_TRACE(testing::Message() << "path " << Path::kIndex << " m " << m);
  const std::size_t n = std::size_t{1} << m;
  const std::vector<float> x = RandomFloats(static_cast<int>(2 * n), 800 + m);
  HalvesSetup<Path> plain(m, 0.0f);
  const std::vector<float> got = plain.Run(x, 0);
  EXPECT_LT(RelativeError(got.data(), ReferenceFft(ToComplex(x.data(), static_cast<int>(n)))),
            kTolerance);
  EXPECT_TRUE(plain.Run(x, 2) == got);
  const float scale = std::ldexp(1.0f, -(m + 1));
  HalvesSetup<Path> scaled(m, scale);
  const std::vector<float> scaledGot = scaled.Run(x, 0);
  for (std::size_t i = 0; i < 2 * n; ++i) ASSERT_EQ(scaledGot[i], got[i] * scale) << i;
}

TEST(SplitHalvesRoute, TransformsAndScalesOnceOnEveryVectorPath) {
  ExpectRouteOfOrder<Path2>(17);  // four pieces, two join levels
  ExpectRouteOfOrder<Path3>(17);
  ExpectRouteOfOrder<Path4>(18);
}

// Blocks of b values, block t holding the natural-order transform of the subsequence
// x(u n/b + rev(t)), are what the pieces of a bit-reversed array become. The join of all of them,
// in any group width, is the transform of x; one block, or groups wider than a block, leave the
// data as it is.
TEST(SplitHalvesPass, JoinsBlocksInEveryGroupWidth) {
  const int n = 1024;
  const int b = 64;
  const int blocks = n / b;
  const std::vector<float> x = RandomFloats(2 * n, 900);
  std::vector<float> pieces(2 * n);
  for (int t = 0; t < blocks; ++t) {
    ComplexVector sub(b);
    const std::uint32_t first = ReverseBits(static_cast<std::uint32_t>(t), 4);
    for (int u = 0; u < b; ++u)
      sub[u] = {x[2 * (u * blocks + first)], x[2 * (u * blocks + first) + 1]};
    const ComplexVector transform = ReferenceFft(sub);
    for (int k = 0; k < b; ++k) {
      pieces[2 * (t * b + k)] = static_cast<float>(transform[k].real());
      pieces[2 * (t * b + k) + 1] = static_cast<float>(transform[k].imag());
    }
  }
  std::vector<float> sine((n * 2) / 4 + 4);
  BuildQuarterSineTable(11, sine.data());
  AlignedFloats table(n / 2);
  BuildRadix2Twiddles<Path4>(10, sine.data(), 11, table.data());

  std::vector<float> first;
  for (int width = 4; width <= 2 * b; width *= 2) {
    SCOPED_TRACE(testing::Message() << "group width " << width);
    std::vector<float> data = pieces;
    SplitHalvesPass<Path4>(data.data(), n, b, table.data(), width);
    if (width > b) {
      EXPECT_TRUE(data == pieces);
      continue;
    }
    if (first.empty()) {
      first = data;
      EXPECT_LT(RelativeError(data.data(), ReferenceFft(ToComplex(x.data(), n))), kTolerance);
    }
    EXPECT_TRUE(data == first);
  }
  std::vector<float> single = pieces;
  SplitHalvesPass<Path4>(single.data(), b, b, table.data(), 8);
  EXPECT_TRUE(single == pieces);
}

}  // namespace
}  // namespace sonvik
