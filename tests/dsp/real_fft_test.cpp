// The forward real transform through the public operations, on every path, against an
// independent double-precision transform.

#include "dsp/real_fft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dsp/path_traits.h"
#include "dsp/real_fft_forward.h"
#include "tests/dsp/heap_script.h"
#include "tests/dsp/path_scope.h"
#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

constexpr double kTolerance = 1e-6;  // of the largest bin

// Optimised builds without instrumentation check every order against a whole reference; sanitizer
// and debug builds, many times slower, check sampled bins of the largest orders instead and leave
// the orders of two four-step levels to the optimised builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
#define SONVIK_INSTRUMENTED_BUILD 1
constexpr int kLargestWholeReference = 18;
#else
#define SONVIK_INSTRUMENTED_BUILD 0
constexpr int kLargestWholeReference = 23;
#endif

// Every order up to this one is checked on every path.
constexpr int kLargestSweptOrder = 23;

std::vector<float> Transform(int order, int scaleFlag, const std::vector<float>& input,
                             bool withBuffer = true) {
  ScopedSetup setup(order, scaleFlag);
  EXPECT_EQ(setup.status(), FftOk);
  if (setup.status() != FftOk) return {};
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

// Bin k (0 <= k <= N/2) of the real transform of the N values x, from two bins of x read as N/2
// complex values z(j) = x(2j) + i x(2j + 1). With E and O the transforms of the even and of the
// odd values, Z(k) = E(k) + i O(k) and conj Z(N/2 - k) = E(k) - i O(k), and
// X(k) = E(k) + e^(-2 pi i k/N) O(k).
std::complex<double> RealBin(const std::vector<float>& x, long long k) {
  const int n = static_cast<int>(x.size() / 2);
  const std::complex<double> z = ReferenceBin(x, n, k);
  const std::complex<double> mirror = std::conj(ReferenceBin(x, n, n - k));
  const std::complex<double> even = (z + mirror) / 2.0;
  const std::complex<double> odd = (z - mirror) / std::complex<double>(0.0, 2.0);
  const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / (2.0 * n);
  return even + std::polar(1.0, angle) * odd;
}

// A few bins of the spectrum of x, for orders too long for a whole reference.
class SampledSpectrum {
 public:
  explicit SampledSpectrum(const std::vector<float>& x) {
    const long long half = static_cast<long long>(x.size() / 2);
    // The largest bin of N values uniform in [-1, 1) is above their rms, sqrt(N/3).
    largest_ = std::sqrt(static_cast<double>(x.size()) / 3.0);
    for (long long k : {1LL, 1234567 % half, half / 2 + 5, half - 1}) {
      bins_.push_back({k, RealBin(x, k)});
    }
    // X_0 and X_(N/2) are plain sums.
    for (std::size_t j = 0; j < x.size(); ++j) {
      realBins_[0] += x[j];
      realBins_[1] += j % 2 == 0 ? x[j] : -x[j];
    }
  }

  /// The packed spectrum `got`, times `scale`, agrees at the sampled bins to 1e-6 of the largest.
  void ExpectMatches(const std::vector<float>& got, double scale) const {
    ASSERT_FALSE(got.empty());
    const double bound = kTolerance * largest_ * scale;
    EXPECT_NEAR(got[0], realBins_[0] * scale, bound) << "X_0";
    EXPECT_NEAR(got[1], realBins_[1] * scale, bound) << "X_(N/2)";
    for (const Bin& bin : bins_) {
      EXPECT_NEAR(got[2 * bin.k], bin.value.real() * scale, bound) << "bin " << bin.k;
      EXPECT_NEAR(got[2 * bin.k + 1], bin.value.imag() * scale, bound) << "bin " << bin.k;
    }
  }

 private:
  struct Bin {
    long long k;
    std::complex<double> value;
  };
  std::vector<Bin> bins_;
  double realBins_[2] = {};
  double largest_ = 0.0;
};

// One test per order, so that the largest ones run side by side.
class EveryOrder : public testing::TestWithParam<int> {};

TEST_P(EveryOrder, EveryPathMatchesTheReference) {
  const int order = GetParam();
  const std::vector<float> x = RandomFloats(1 << order, 1000 + order);
  std::vector<double> want;
  std::optional<SampledSpectrum> sampled;
  if (order <= kLargestWholeReference) {
    want = ReferenceOf(x);
  } else {
    sampled.emplace(x);
  }
  for (int path : kPaths) {
    SCOPED_TRACE(testing::Message() << "path " << path);
    const PathScope scope(path);
    const std::vector<float> got = Transform(order, FftNoScale, x);
    if (sampled) {
      sampled->ExpectMatches(got, 1.0);
    } else {
      ASSERT_EQ(got.size(), want.size());
      EXPECT_LT(RelativeError(got.data(), want), kTolerance);
    }
  }
}

// Paths 3 and 4 run one code over tables that differ only in the sign of zeros, and where one
// transforms directly the other runs the same stages as a four-step level; path 2 runs the same
// stages as path 4 for even half-length orders (odd orders).
TEST_P(EveryOrder, VectorPathsAgreeBitForBit) {
  const int order = GetParam();
  const std::vector<float> x = RandomFloats(1 << order, 5000 + order);
  std::vector<float> result[kProcessorPathCount];
  for (int path : {2, 3, 4}) {
    const PathScope scope(path);
    result[path] = Transform(order, FftNoScale, x);
  }
  // Float equality: the same bits, but +0 equals -0. (EXPECT_EQ would print every value.)
  EXPECT_TRUE(result[3] == result[4]);
  if (order % 2 == 1) {
    EXPECT_TRUE(result[2] == result[4]);
  }
}

INSTANTIATE_TEST_SUITE_P(RealFftForward, EveryOrder, testing::Range(0, kLargestSweptOrder + 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Order" + std::to_string(info.param);
                         });

#if !SONVIK_INSTRUMENTED_BUILD
// Each path's first order with two four-step levels, scaled by 1/N, so that a value scaled at both
// levels would show. Path 4 still runs one level at the orders where paths 2 and 3 first run two,
// and they give its bits there.
struct TwoLevelCase {
  int order;
  std::vector<int> paths;
};

void PrintTo(const TwoLevelCase& test, std::ostream* out) {
  *out << "order " << test.order;
}

class FirstTwoLevelOrder : public testing::TestWithParam<TwoLevelCase> {};

TEST_P(FirstTwoLevelOrder, MatchesSampledBinsScaledOnce) {
  const TwoLevelCase& test = GetParam();
  const std::vector<float> x = RandomFloats(1 << test.order, 7000 + test.order);
  const SampledSpectrum sampled(x);
  for (int path : test.paths) {
    SCOPED_TRACE(testing::Message() << "path " << path);
    std::vector<float> got;
    {
      const PathScope scope(path);
      got = Transform(test.order, FftScaleForwardByN, x);
    }
    sampled.ExpectMatches(got, std::ldexp(1.0, -test.order));
    if (path == 2 || path == 3) {
      const PathScope scope(4);
      EXPECT_TRUE(Transform(test.order, FftScaleForwardByN, x) == got) << "against path 4";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealFftForward, FirstTwoLevelOrder,
                         testing::Values(TwoLevelCase{24, {0, 1}}, TwoLevelCase{25, {2}},
                                         TwoLevelCase{26, {3}}, TwoLevelCase{27, {4}}),
                         [](const testing::TestParamInfo<TwoLevelCase>& info) {
                           return "Order" + std::to_string(info.param.order);
                         });
#endif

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
// has one), the bit reversal with block passes at the path's limit, and the large-order route
// (on paths 1 and 0 its split-halves form, then its four-step form).
std::vector<int> RouteOrders(int path) {
  std::vector<int> orders = {3, 5};
  if (path >= 1) orders.push_back(kTableOrderLimit[path]);
  orders.push_back(LargestTableOrder(path));
  orders.push_back(FirstLargeOrder(path));
  if (path <= 1) orders.push_back(FirstLargeOrder(path) + 2);
  return orders;
}

// The large-order routes need 8-byte alignment of the data, the others that of a float.
std::vector<std::size_t> DataOffsets(int path, int order) {
  if (order >= FirstLargeOrder(path)) return {2};
  return {1, 2, 3};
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
      for (std::size_t offset : DataOffsets(path, order)) {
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
  std::vector<std::size_t> offsets = DataOffsets(Path::kIndex, order);
  offsets.push_back(0);
  for (std::size_t offset : offsets) {
    AlignedFloats dst(points, offset);
    ASSERT_EQ(RealFftForward<Path>(x.data(), dst.data(), setup.get(), buffer.data()), FftOk);
    EXPECT_TRUE(SameBits(dst.data(), inPlace.data(), points)) << "dst offset " << offset;
    EXPECT_EQ(x, RandomFloats(static_cast<int>(points), 4000 + order)) << "the source changed";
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

void ExpectAllocationOnlyWithoutABuffer(int path, int order) {
  const PathScope scope(path);
  ScopedSetup setup(order);
  ASSERT_EQ(setup.status(), FftOk);
  std::vector<unsigned char> buffer = setup.Buffer();
  const std::vector<float> x = RandomFloats(1 << order, 6000 + order);
  CHeapScript heap;
  std::vector<float> data = x;
  ASSERT_EQ(RealFftForwardInPlace(data.data(), setup.get(), buffer.data()), FftOk);
  EXPECT_EQ(heap.requests(), 0);
  // Its own work area, when one is needed, is released again; a refused one changes nothing.
  data = x;
  ASSERT_EQ(RealFftForwardInPlace(data.data(), setup.get(), nullptr), FftOk);
  EXPECT_EQ(heap.requests(), setup->workBytes > 0 ? 1 : 0);
  EXPECT_EQ(heap.live(), 0u);
  heap.Reset();
  heap.FailRequest(0);
  data = x;
  EXPECT_EQ(RealFftForwardInPlace(data.data(), setup.get(), nullptr),
            setup->workBytes > 0 ? FftOutOfMemory : FftOk);
  if (setup->workBytes > 0) {
    EXPECT_EQ(data, x);
  }
}

TEST(RealFftForward, AllocatesOnlyWithoutABuffer) {
  for (int path : kPaths) {
    for (int order : {11, 12, FirstLargeOrder(path)}) {
      SCOPED_TRACE(testing::Message() << "path " << path << " order " << order);
      ExpectAllocationOnlyWithoutABuffer(path, order);
    }
  }
}

// The fingerprinting stage selects the path on every construction while other threads
// transform: the selector's writes race with nothing, and transforms that share one set-up, each
// with its own data and buffer (or none), give the bits of a single transform.
TEST(RealFftForward, ThreadsShareOneSetUpWhileThePathIsSelectedAgain) {
  const PathScope restore(0);
  AutoSelectProcessorPath();
  constexpr int kOrder = 12;
  const std::vector<float> x = RandomFloats(1 << kOrder, 8000);
  ScopedSetup setup(kOrder);
  ASSERT_EQ(setup.status(), FftOk);
  std::vector<float> want = x;
  std::vector<unsigned char> buffer = setup.Buffer();
  ASSERT_EQ(RealFftForwardInPlace(want.data(), setup.get(), buffer.data()), FftOk);
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::atomic<bool> done{false};
  std::thread selector([&] {
    while (!done.load()) AutoSelectProcessorPath();
  });
  std::vector<std::thread> workers;
  workers.reserve(kThreads);
  std::atomic<int> mismatches{0};
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      std::vector<unsigned char> own = setup.Buffer();
      for (int round = 0; round < kRounds; ++round) {
        std::vector<float> data = x;
        unsigned char* work = t % 2 == 0 ? own.data() : nullptr;
        if (RealFftForwardInPlace(data.data(), setup.get(), work) != FftOk || data != want) {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  done.store(true);
  selector.join();
  EXPECT_EQ(mismatches.load(), 0);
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
