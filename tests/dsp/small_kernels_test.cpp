// The fixed-size real kernels of orders 0 to 3 and their inverse twins.

#include "dsp/small_kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "tests/support/fft_reference.h"

namespace sonvik {
namespace {

// Spelled as bits so that the expected values hold one exact float, since results are compared bit
// for bit.
constexpr float kC = std::bit_cast<float>(std::uint32_t{0x3F3504F3});

struct Case {
  const char* name;
  std::vector<float> input;
  std::vector<float> want;  // compared bit for bit, so the signs of zeros count
  float scale;              // 0: the plain member
};

void RunForward(const Case& test, bool inPlace) {
  // The length must be a power of two from 1 to 8, so its trailing zero bits give the order that
  // indexes the tables: 8 is binary 1000, order 3, and a single value is order 0.
  const int order = std::countr_zero(test.input.size());
  // The source in both modes. In place it is the destination too, so the kernel must read each
  // value before overwriting it.
  std::vector<float> out = test.input;
  std::vector<float> separate(test.input.size(), 0.0f);
  float* destination = inPlace ? out.data() : separate.data();
  if (test.scale != 0.0f) {
    RealFftSmallScaledKernelTable[order](out.data(), destination, test.scale);
  } else {
    RealFftSmallKernelTable[order](out.data(), destination);
  }
  EXPECT_TRUE(SameBits(destination, test.want.data(), test.want.size()))
      << test.name << (inPlace ? " in place" : " out of place");
}

TEST(RealFftSmallKernel, WorkedExamplesInAndOutOfPlace) {
  // Results are packed as the sum, the alternating sum, then real and imaginary parts from bin 1
  // up. For 1, 2, 3, 4 that is 10, then 1 - 2 + 3 - 4 = -2, then 1 - 3 = -2 and 4 - 2 = 2.
  const Case cases[] = {
      {"1 scaled", {3}, {1.5f}, 0.5f},
      {"2", {3, 1}, {4, 2}, 0},
      {"2 scaled", {3, 1}, {2, 1}, 0.5f},
      {"4", {1, 2, 3, 4}, {10, -2, -2, 2}, 0},
      {"4 scaled", {1, 2, 3, 4}, {2.5f, -0.5f, -0.5f, 0.5f}, 0.25f},
      {"8 impulse", {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, -0.0f, 1, 0, 1, 0}, 0},
      {"8 shifted impulse", {0, 1, 0, 0, 0, 0, 0, 0}, {1, -1, kC, -kC, 0, -1, -kC, -kC}, 0},
      {"8 alternating", {1, -1, 1, -1, 1, -1, 1, -1}, {0, 8, 0, -0.0f, 0, 0, 0, 0}, 0},
      {"8 scaled", {8, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, -0.0f, 1, 0, 1, 0}, 0.125f},
  };
  for (const Case& test : cases) {
    RunForward(test, false);
    RunForward(test, true);
  }
}

TEST(RealFftSmallKernel, OnePointPassesEveryBitPattern) {
  for (std::uint32_t bits : {0x7FA00001u, 0xFF800000u, 0x80000000u, 0x7FC12345u}) {
    const float in = std::bit_cast<float>(bits);
    float out = 0.0f;
    RealFftSmallKernelTable[0](&in, &out);
    // Compared as integers because a NaN differs from itself as a float, and -0 equals +0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out), bits);
  }
}

TEST(RealInverseFftSmallKernel, UndoesTheForwardTimesN) {
  std::vector<float> four = {10, -2, -2, 2};
  // The plain inverse does not divide by 4, so the spectrum of 1, 2, 3, 4 comes back as four times
  // each value.
  RealInverseFftSmallKernel<4>(four.data(), four.data());
  EXPECT_EQ(four, (std::vector<float>{4, 8, 12, 16}));
  std::vector<float> eight = {1, 1, 1, 0, 1, 0, 1, 0};
  std::vector<float> out(8);
  RealInverseFftSmallKernel<8>(eight.data(), out.data());
  EXPECT_EQ(out, (std::vector<float>{8, 0, 0, 0, 0, 0, 0, 0}));
  RealInverseFftSmallScaledKernel<8>(eight.data(), out.data(), 0.125f);
  EXPECT_EQ(out, (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0}));

  const std::vector<float> signal = {0.5f, -1.25f, 2.0f, 0.75f, -0.5f, 1.5f, -2.25f, 1.0f};
  std::vector<float> spectrum(8);
  RealFftSmallKernel<8>(signal.data(), spectrum.data());
  // Scale 1 keeps the factor 8, hence 8 * signal below.
  RealInverseFftSmallScaledKernel<8>(spectrum.data(), spectrum.data(), 1.0f);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(spectrum[i], 8 * signal[i], 1e-5) << "sample " << i;
  std::vector<float> spectrum4(4);
  // Reads only the first four samples; the scale 0.25 then cancels the factor 4.
  RealFftSmallKernel<4>(signal.data(), spectrum4.data());
  RealInverseFftSmallScaledKernel<4>(spectrum4.data(), spectrum4.data(), 0.25f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(spectrum4[i], signal[i], 1e-6) << "sample " << i;
}

}  // namespace
}  // namespace sonvik
