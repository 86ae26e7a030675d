#include "dsp/cpu/fp_environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace sonvik {
namespace {

constexpr std::uint32_t kAllMasks = 0x0008001F;  // the six abstract exception masks
constexpr std::uint32_t kReservedBit = 0x0040;   // of the x87 control word

// Every test leaves the thread's environment as it found it.
class FpEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    savedControl_ = GetX87ControlWord();
    savedMxcsr_ = GetMxcsr();
  }
  void TearDown() override {
    ClearX87Exceptions();
    LoadX87ControlWord(savedControl_);
    LoadMxcsr(savedMxcsr_);
  }

 private:
  std::uint32_t savedControl_ = 0;
  std::uint32_t savedMxcsr_ = 0;
};

TEST_F(FpEnvironment, AbstractControlWordMergesAndLoads) {
  struct Case {
    std::uint32_t x87Before;
    std::uint32_t value;
    std::uint32_t mask;
    std::uint32_t answer;
    std::uint32_t x87After;
  };
  const Case cases[] = {
      // A mask of 0 reloads the word in canonical form: the reserved bit 6 goes.
      {0x037F, 0, 0, kAllMasks, 0x033F},
      {0x037F, kFpRoundTowardZero, kFpRoundingField, kAllMasks | kFpRoundTowardZero, 0x0F3F},
      {0x037F, kFpPrecision24, kFpPrecisionField, kAllMasks | kFpPrecision24, 0x003F},
      {0x027F, 0, 0, kAllMasks | kFpPrecision53, 0x023F},
      // The reserved precision reads as 64-bit; both abstract precision bits write as 24-bit.
      {0x017F, 0, 0, kAllMasks, 0x033F},
      {0x037F, kFpPrecisionField, kFpPrecisionField, kAllMasks | kFpPrecisionField, 0x003F},
      // Unmasking two exceptions and setting infinity control and rounding up.
      {0x037F, kFpInfinityControl | kFpRoundUp,
       kFpInvalid | kFpZeroDivide | kFpInfinityControl | kFpRoundingField,
       kFpDenormal | kFpOverflow | kFpUnderflow | kFpInexact | kFpInfinityControl | kFpRoundUp,
       0x1B3A},
      // Bits without an x87 counterpart appear in the answer, not in the register.
      {0x037F, 0x80000000, 0x80000000, kAllMasks | 0x80000000, 0x033F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.x87Before << " " << c.value << " " << c.mask);
    LoadX87ControlWord(c.x87Before);
    EXPECT_EQ(SetFpControl(c.value, c.mask), c.answer);
    // Reserved bit 6 reads back as 1 whatever was loaded.
    EXPECT_EQ(GetX87ControlWord() & ~kReservedBit, c.x87After);
  }
}

TEST_F(FpEnvironment, RawControlWordSetters) {
  LoadX87ControlWord(0x037F);
  EXPECT_EQ(SetX87ControlWord(0xFFFF, 0), 0x037Fu);
  EXPECT_EQ(GetX87ControlWord(), 0x037Fu);
  EXPECT_EQ(SetX87ControlWord(0x0C00 | 0x00C0, 0x0C00), 0x037Fu);  // masked: bit 7 stays clear
  EXPECT_EQ(GetX87ControlWord(), 0x0F7Fu);
  // Update takes its bits unmasked: equal masked bits load nothing, others load.
  EXPECT_EQ(UpdateX87ControlWord(0x0C00, 0x0C00), 0x0F7Fu);
  EXPECT_EQ(GetX87ControlWord(), 0x0F7Fu);
  EXPECT_EQ(UpdateX87ControlWord(0x0200, 0x0300), 0x0F7Fu);
  EXPECT_EQ(GetX87ControlWord(), 0x0E7Fu);
  // A value with bits outside the mask never equals the masked word, so it always loads.
  EXPECT_EQ(UpdateX87ControlWord(0x0E00 | 0x1000, 0x0C00), 0x0E7Fu);
  EXPECT_EQ(GetX87ControlWord(), 0x1E7Fu);
}

TEST_F(FpEnvironment, StatusAfterAMaskedZeroDivide) {
  LoadX87ControlWord(0x037F);
  ClearX87Exceptions();
  volatile long double one = 1.0L;
  volatile long double zero = 0.0L;
  volatile long double quotient = one / zero;  // computed by the x87 unit
  (void)quotient;
  EXPECT_NE(GetX87StatusWord() & kX87ZeroDivideMask, 0u);
  EXPECT_NE(GetFpStatus() & kFpZeroDivide, 0u);
  EXPECT_NE(ClearFpStatus() & kFpZeroDivide, 0u);
  EXPECT_EQ(GetFpStatus(), 0u);
  EXPECT_EQ(GetX87StatusWord() & 0x3F, 0u);
}

TEST_F(FpEnvironment, Mxcsr) {
  ResetMxcsr();
  EXPECT_EQ(ResetMxcsr(), kMxcsrDefault);
  EXPECT_EQ(SetMxcsr(0xFFFFFFFF, 0), kMxcsrDefault);
  EXPECT_EQ(GetMxcsr(), kMxcsrDefault);
  EXPECT_EQ(SetMxcsrRounding(0x6000), kMxcsrDefault);
  EXPECT_EQ(GetMxcsr(), kMxcsrDefault | 0x6000);
  EXPECT_EQ(SetMxcsr(0x2000 | 0x8000, 0x6000), kMxcsrDefault | 0x6000);  // masked: no FTZ
  EXPECT_EQ(GetMxcsr(), kMxcsrDefault | 0x2000);
  // Bits 18-31 exist on no processor; loading them would fault, so they are dropped.
  LoadMxcsr(kMxcsrDefault | 0xFFFC0000);
  EXPECT_EQ(GetMxcsr(), kMxcsrDefault);
  volatile float one = 1.0f;
  volatile float three = 3.0f;
  ResetMxcsr();
  volatile float third = one / three;  // an inexact SSE division raises the precision flag
  (void)third;
  EXPECT_EQ(GetMxcsr(), kMxcsrDefault | 0x20);
  EXPECT_EQ(ResetMxcsr(), kMxcsrDefault | 0x20);
  EXPECT_EQ(GetMxcsr(), kMxcsrDefault);
}

TEST_F(FpEnvironment, DenormalsAreZeroAsTheProcessorReportsIt) {
  const int supported = IsDenormalsAreZeroSupported();
  ASSERT_TRUE(supported == 0 || supported == 1);
  if (supported == 1) {
    // The mode then exists and flushes a denormal operand to zero.
    ResetMxcsr();
    LoadMxcsr(kMxcsrDefault | kMxcsrDenormalsAreZero);
    EXPECT_EQ(GetMxcsr() & kMxcsrDenormalsAreZero, kMxcsrDenormalsAreZero);
    volatile float denormal = std::numeric_limits<float>::denorm_min();
    volatile float one = 1.0f;
    EXPECT_EQ(denormal * one, 0.0f);
  }
}

double FromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

TEST(DoubleClassification, NansInfinitiesAndNumbers) {
  struct Case {
    std::uint64_t bits;
    int nan;
    int finite;
  };
  const Case cases[] = {
      {0x7FF8000000000000ull, 1, 0},  // quiet NaN
      {0xFFF8000000000000ull, 1, 0},  // negative quiet NaN
      {0x7FF0000000000001ull, 1, 0},  // only fraction bit 0
      {0x7FF0000100000000ull, 1, 0},  // only fraction bit 32
      {0xFFF4000000000000ull, 1, 0},  // only fraction bit 50
      {0x7FF0000000000000ull, 0, 0},  // +infinity
      {0xFFF0000000000000ull, 0, 0},  // -infinity
      {0x0000000000000000ull, 0, 1}, {0x8000000000000000ull, 0, 1},
      {0x0000000000000001ull, 0, 1},  // smallest subnormal
      {0x7FEFFFFFFFFFFFFFull, 0, 1},  // largest finite
      {0xBFF0000000000000ull, 0, 1},  // -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.bits);
    EXPECT_EQ(IsNanDouble(FromBits(c.bits)), c.nan);
    EXPECT_EQ(IsFiniteDouble(FromBits(c.bits)), c.finite);
  }
}

}  // namespace
}  // namespace sonvik
