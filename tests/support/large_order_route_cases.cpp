/*
 * Feeds seeded random input to a route supplied by the caller and checks the output against a full
 * reference transform, a few directly summed bins, or the route's own output under another scale
 * or alignment. Every order is traced, so a failure names its m.
 */
#include "tests/support/large_order_route_cases.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

constexpr double kTolerance = 1e-6;  // of the largest bin

}  // namespace

void ExpectRouteMatchesReference(const LargeOrderRoute& route, std::initializer_list<int> orders) {
  for (int m : orders) {
    SCOPED_TRACE(testing::Message() << "m " << m);
    const int n = 1 << m;
    const std::vector<float> x = RandomFloats(2 * n, 1200 + m);
    const std::vector<float> got = route(m, x, 0, 0.0f);
    EXPECT_LT(RelativeError(got.data(), ReferenceFft(ToComplex(x.data(), n))), kTolerance);
  }
}

void ExpectSampledBinsMatch(const LargeOrderRoute& route, std::initializer_list<int> orders) {
  for (int m : orders) {
    SCOPED_TRACE(testing::Message() << "m " << m);
    const int n = 1 << m;
    const std::vector<float> x = RandomFloats(2 * n, 1300 + m);
    const std::vector<float> got = route(m, x, 0, 0.0f);
    // The largest bin of uniform noise is a few times sqrt(n); take that as the measure.
    const double largest = 4 * std::sqrt(static_cast<double>(n));
    // Bin 4096 + 77 exists only from order 13 up, so smaller orders must not be passed. At m = 16
    // the allowed error is 1e-6 x 4 x 256, about 0.001.
    for (long long k : {0LL, 1LL, 255LL, 4096LL + 77, n / 2 + 3LL, n - 1LL, 1234567LL % n}) {
      const std::complex<double> want = ReferenceBin(x, n, k);
      EXPECT_NEAR(got[2 * k], want.real(), kTolerance * largest) << k;
      EXPECT_NEAR(got[2 * k + 1], want.imag(), kTolerance * largest) << k;
    }
  }
}

void ExpectScaledOnceAndAlignmentFree(const LargeOrderRoute& route,
                                      std::initializer_list<int> orders, std::size_t offset) {
  for (int m : orders) {
    SCOPED_TRACE(testing::Message() << "m " << m);
    const int n = 1 << m;
    const std::vector<float> x = RandomFloats(2 * n, 1400 + m);
    // For m = 12 this is 2^-13. It changes only the exponent, so exact equality can be asked; a
    // value scaled twice or not at all fails.
    const float scale = std::ldexp(1.0f, -(m + 1));
    const std::vector<float> plain = route(m, x, 0, 0.0f);
    const std::vector<float> scaled = route(m, x, 0, scale);
    const std::vector<float> shifted = route(m, x, offset, 0.0f);
    for (int i = 0; i < 2 * n; ++i) {
      ASSERT_EQ(scaled[i], plain[i] * scale) << i;
      ASSERT_EQ(shifted[i], plain[i]) << i;
    }
  }
}

}  // namespace sonvik
