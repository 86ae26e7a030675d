// The forward real transform through the public operations, on every path, against an
// independent double-precision transform.

#include "dsp/real_fft.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/path_traits.h"
#include "dsp/real_fft_forward.h"
#include "tests/dsp/heap_script.h"
#include "tests/dsp/path_scope.h"
#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

constexpr double kTolerance = 1e-6;  // of the largest bin

std::vector<float> Transform(int order, int scaleFlag, const std::vector<float>& input,
                             bool withBuffer = true) {
  ScopedSetup setup(order, scaleFlag);
  EXPECT_EQ(setup.status(), FftOk);
  std::vector<unsigned char> buffer = setup.Buffer();
  std::vector<float> data = input;
  EXPECT_EQ(RealFftForwardInPlace(data.data(), setup.get(),
                                  withBuffer && !buffer.empty() ? buffer.data() : nullptr),
            FftOk);
  return data;
}

std::vector<double> Scaled(std::vector<double> values, double factor) {
  for (double& v : values) v *= factor;
  return values;
}

std::vector<double> ReferenceOf(const std::vector<float>& x) {
  // One point is its own spectrum.
  return x.size() == 1 ? std::vector<double>{x[0]} : ReferenceRealSpectrum(x);
}

TEST(RealFftForward, EveryPathAndOrderMatchesTheReference) {
  for (int path : kPaths) {
    const PathScope scope(path);
    for (int order = 0; order <= LargestTableOrder(path); ++order) {
      SCOPED_TRACE(testing::Message() << "path " << path << " order " << order);
      const std::vector<float> x = RandomFloats(1 << order, 1000 + order);
      EXPECT_LT(RelativeError(Transform(order, FftNoScale, x).data(), ReferenceOf(x)), kTolerance);
    }
  }
}

TEST(RealFftForward, WorkedExamplesOfTheSmallestOrders) {
  struct Case {
    std::vector<float> input;
    std::vector<float> spectrum;
  };
  const float c = std::bit_cast<float>(std::uint32_t{0x3F3504F3});
  const Case cases[] = {
      {{3}, {3}},
      {{3, 1}, {4, 2}},
      {{1, 2, 3, 4}, {10, -2, -2, 2}},
      {{0, 1, 0, 0, 0, 0, 0, 0}, {1, -1, c, -c, 0, -1, -c, -c}},
      {{1, -1, 1, -1, 1, -1, 1, -1}, {0, 8, 0, 0, 0, 0, 0, 0}},
  };
  for (int path : kPaths) {
    const PathScope scope(path);
    for (const Case& test : cases) {
      const int order = std::countr_zero(test.input.size());
      EXPECT_EQ(Transform(order, FftNoScale, test.input), test.spectrum) << "path " << path;
    }
  }
}

// Orders that take each route: the fixed-size kernels, the single-call transform (where the path
// has one) and the bit reversal with block passes at the path's limit.
std::vector<int> RouteOrders(int path) {
  std::vector<int> orders = {3, 5};
  if (path >= 1) orders.push_back(kTableOrderLimit[path]);
  orders.push_back(LargestTableOrder(path));
  return orders;
}

TEST(RealFftForward, ScaleFlagsOnEveryRoute) {
  for (int path : kPaths) {
    const PathScope scope(path);
    for (int order : RouteOrders(path)) {
      SCOPED_TRACE(testing::Message() << "path " << path << " order " << order);
      const double points = std::ldexp(1.0, order);
      const std::vector<float> x = RandomFloats(1 << order, 2000 + order);
      const std::vector<double> want = ReferenceOf(x);
      EXPECT_LT(
          RelativeError(Transform(order, FftScaleForwardByN, x).data(), Scaled(want, 1.0 / points)),
          kTolerance);
      EXPECT_LT(RelativeError(Transform(order, FftScaleBySqrtN, x).data(),
                              Scaled(want, 1.0 / std::sqrt(points))),
                kTolerance);
      // Scaling the inverse leaves the forward result as it is.
      EXPECT_EQ(Transform(order, FftScaleInverseByN, x), Transform(order, FftNoScale, x));
    }
  }
}

TEST(RealFftForward, BufferAndAlignmentChangeNoBit) {
  for (int path : kPaths) {
    const PathScope scope(path);
    for (int order : RouteOrders(path)) {
      SCOPED_TRACE(testing::Message() << "path " << path << " order " << order);
      const std::size_t points = std::size_t{1} << order;
      const std::vector<float> x = RandomFloats(static_cast<int>(points), 3000 + order);
      const std::vector<float> want = Transform(order, FftNoScale, x);
      EXPECT_EQ(Transform(order, FftNoScale, x, /*withBuffer=*/false), want);

      ScopedSetup setup(order);
      std::vector<unsigned char> buffer = setup.Buffer();
      for (std::size_t offset : {1u, 2u, 3u}) {
        AlignedFloats data(points, offset);
        std::memcpy(data.data(), x.data(), points * sizeof(float));
        ASSERT_EQ(RealFftForwardInPlace(data.data(), setup.get(), buffer.data()), FftOk);
        EXPECT_TRUE(SameBits(data.data(), want.data(), points)) << "data offset " << offset;
      }
      if (setup->workBytes == 0) continue;
      // A buffer at 16k + 4 is used from 16k + 16: its first 12 bytes stay as they were.
      std::vector<unsigned char> spare(static_cast<std::size_t>(setup->workBytes) + 64, 0xA5);
      const auto address = reinterpret_cast<std::uintptr_t>(spare.data());
      unsigned char* misaligned = spare.data() + (16 - address % 16) % 16 + 4;
      std::vector<float> data = x;
      ASSERT_EQ(RealFftForwardInPlace(data.data(), setup.get(), misaligned), FftOk);
      EXPECT_EQ(data, want);
      for (int i = 0; i < 12; ++i) EXPECT_EQ(misaligned[i], 0xA5) << "byte " << i;
    }
  }
}

template <class Path>
void ExpectOutOfPlaceMatchesInPlace(int order) {
  SCOPED_TRACE(testing::Message() << "path " << Path::kIndex << " order " << order);
  const PathScope scope(Path::kIndex);
  ScopedSetup setup(order);
  std::vector<unsigned char> buffer = setup.Buffer();
  const std::size_t points = std::size_t{1} << order;
  const std::vector<float> x = RandomFloats(static_cast<int>(points), 4000 + order);
  std::vector<float> inPlace = x;
  ASSERT_EQ(RealFftForward<Path>(inPlace.data(), inPlace.data(), setup.get(), buffer.data()),
            FftOk);
  for (std::size_t offset : {0u, 2u, 1u}) {
    const std::vector<float> source = x;
    AlignedFloats dst(points, offset);
    ASSERT_EQ(RealFftForward<Path>(source.data(), dst.data(), setup.get(), buffer.data()), FftOk);
    EXPECT_TRUE(SameBits(dst.data(), inPlace.data(), points)) << "dst offset " << offset;
    EXPECT_EQ(source, x);
  }
}

template <class Path>
void ExpectOutOfPlaceOnEveryRoute() {
  for (int order : RouteOrders(Path::kIndex)) ExpectOutOfPlaceMatchesInPlace<Path>(order);
}

TEST(RealFftForward, OutOfPlaceEqualsInPlaceAndKeepsTheSource) {
  ExpectOutOfPlaceOnEveryRoute<Path0>();
  ExpectOutOfPlaceOnEveryRoute<Path1>();
  ExpectOutOfPlaceOnEveryRoute<Path2>();
  ExpectOutOfPlaceOnEveryRoute<Path3>();
  ExpectOutOfPlaceOnEveryRoute<Path4>();
}

// Paths 3 and 4 run one code over tables that differ only in the sign of zeros; path 2 runs the
// same stages as path 4 for even half-length orders (odd orders).
TEST(RealFftForward, VectorPathsAgreeBitForBit) {
  for (int order = 4; order <= LargestTableOrder(3); ++order) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    const std::vector<float> x = RandomFloats(1 << order, 5000 + order);
    std::vector<float> result[kProcessorPathCount];
    for (int path : {2, 3, 4}) {
      const PathScope scope(path);
      if (order <= LargestTableOrder(path)) result[path] = Transform(order, FftNoScale, x);
    }
    // Float equality: the same bits, but +0 equals -0.
    EXPECT_EQ(result[3], result[4]);
    if (order % 2 == 1 && !result[2].empty()) {
      EXPECT_EQ(result[2], result[4]);
    }
  }
}

TEST(RealFftForward, AllocatesOnlyWithoutABuffer) {
  for (int path : kPaths) {
    const PathScope scope(path);
    ScopedSetup setup(11);
    std::vector<unsigned char> buffer = setup.Buffer();
    const std::vector<float> x = RandomFloats(2048, 6000);
    CHeapScript heap;
    std::vector<float> data = x;
    ASSERT_EQ(RealFftForwardInPlace(data.data(), setup.get(), buffer.data()), FftOk);
    EXPECT_EQ(heap.requests(), 0) << "path " << path;
    // Its own work area, when one is needed, is released again; a refused one changes nothing.
    data = x;
    ASSERT_EQ(RealFftForwardInPlace(data.data(), setup.get(), nullptr), FftOk);
    EXPECT_EQ(heap.requests(), setup->workBytes > 0 ? 1 : 0) << "path " << path;
    EXPECT_EQ(heap.live(), 0u);
    heap.Reset();
    heap.FailRequest(0);
    data = x;
    EXPECT_EQ(RealFftForwardInPlace(data.data(), setup.get(), nullptr),
              setup->workBytes > 0 ? FftOutOfMemory : FftOk)
        << "path " << path;
    if (setup->workBytes > 0) {
      EXPECT_EQ(data, x);
    }
  }
}

TEST(RealFftForward, ChecksInOrderAndFailsWithoutTouchingData) {
  const PathScope scope(4);
  ScopedSetup setup(11);
  RealFftSetup released = *setup.get();
  released.kind = 0;
  float data[2048] = {1.0f};
  EXPECT_EQ(RealFftForwardInPlace(data, nullptr, nullptr), FftNullPointer);
  EXPECT_EQ(RealFftForwardInPlace(nullptr, &released, nullptr), FftNotASetup);
  EXPECT_EQ(RealFftForwardInPlace(nullptr, setup.get(), nullptr), FftNullPointer);
  EXPECT_EQ(RealFftForward<Path4>(data, nullptr, setup.get(), nullptr), FftNullPointer);
  EXPECT_EQ(data[0], 1.0f);
}

}  // namespace
}  // namespace sonvik
