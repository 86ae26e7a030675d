/*
 * Checks the in-place real transform on frames of 2048 and 4096 samples against a constant input
 * and a reference spectrum, and that a length it cannot provide is reported without touching the
 * frame.
 */
#include "fingerprint/stages/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

TEST(Fft, ConstantFrameHasOnlyItsZeroBin) {
  for (int32_t n : {2048, 4096}) {
    CFft fft(n);
    ASSERT_TRUE(fft.IsValid());
    std::vector<float> frame(n, 0.75f);
    EXPECT_EQ(fft.Forward(frame.data()), 0);
    // Nothing is divided by n, so bin 0 is the plain sum of the samples: 0.75 * 2048 = 1536.
    EXPECT_NEAR(frame[0], 0.75 * n, 1e-3);
    for (int32_t i = 1; i < n; ++i) ASSERT_NEAR(frame[i], 0.0f, 1e-3) << n << " " << i;
  }
}

TEST(Fft, PackedUnscaledSpectrumOfAnyFrame) {
  for (int32_t n : {2048, 4096}) {
    CFft fft(n);
    const std::vector<float> input = RandomFloats(n, 7);
    std::vector<float> frame = input;
    ASSERT_EQ(fft.Forward(frame.data()), 0);
    EXPECT_LT(RelativeError(frame.data(), ReferenceRealSpectrum(input)), 1e-5) << n;
  }
}

TEST(Fft, LengthThatCannotBeMadeFailsEveryTransform) {
  CFft huge(int32_t{1} << 30);  // its tables would take 2^31 bytes: refused
  EXPECT_FALSE(huge.IsValid());
  // Two floats are enough for a length of 2^30 only because the failed transform must return
  // before it reads or writes the frame.
  std::vector<float> frame = {1.0f, 2.0f};
  EXPECT_NE(huge.Forward(frame.data()), 0);
  EXPECT_EQ(frame[0], 1.0f);
  EXPECT_EQ(frame[1], 2.0f);
}

}  // namespace
}  // namespace sonvik
