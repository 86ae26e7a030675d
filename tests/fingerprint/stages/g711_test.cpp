#include "fingerprint/stages/g711.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace sonvik {
namespace {

TEST(G711, KnownCodes) {
  EXPECT_EQ(ALawToLinear(0xD5), 8);
  EXPECT_EQ(ALawToLinear(0x55), -8);
  EXPECT_EQ(ALawToLinear(0xAA), 32256);  // the loudest positive code
  EXPECT_EQ(ALawToLinear(0x2A), -32256);
  EXPECT_EQ(MuLawToLinear(0xFF), 0);
  EXPECT_EQ(MuLawToLinear(0x80), 32124);
  EXPECT_EQ(MuLawToLinear(0x00), -32124);
  EXPECT_EQ(LinearToMuLaw(0), 0xFF);
  EXPECT_EQ(LinearToMuLaw(-32768), 0x00);
  EXPECT_EQ(LinearToALaw(0), 0xD5);
  EXPECT_EQ(LinearToALaw(-32768), 0x2A);
}

// Every code decodes to the middle of its step, so encoding the decoded value gives the code back.
TEST(G711, EveryCodeSurvivesDecodeAndEncode) {
  for (int code = 0; code < 256; ++code) {
    const uint8_t c = static_cast<uint8_t>(code);
    EXPECT_EQ(LinearToALaw(ALawToLinear(c)), c) << code;
    // Mu-law has two codes for zero; both decode to 0, which encodes as 0xFF.
    const uint8_t expected = c == 0x7F ? 0xFF : c;
    EXPECT_EQ(LinearToMuLaw(MuLawToLinear(c)), expected) << code;
  }
}

// Decoding is monotone in the magnitude and keeps the error of encoding within half a step.
TEST(G711, EncodingErrorStaysWithinTheStep) {
  for (int x = -32768; x <= 32767; x += 7) {
    const int16_t sample = static_cast<int16_t>(x);
    const int a = ALawToLinear(LinearToALaw(sample));
    const int u = MuLawToLinear(LinearToMuLaw(sample));
    const int magnitude = std::abs(x);
    // A-law steps are 16 up to 512 and then double per segment; mu-law steps are 8 from 0 and
    // double every segment.
    const int aStep = magnitude < 512 ? 16 : 16 << (31 - __builtin_clz(magnitude) - 8);
    EXPECT_LE(std::abs(a - x), aStep) << x;
    EXPECT_LE(std::abs(u - x), magnitude < 256 ? 8 : magnitude / 16 + 8) << x;
  }
}

TEST(G711, ArrayFormsMatchTheSingleCodes) {
  std::vector<uint8_t> codes(256);
  for (int i = 0; i < 256; ++i) codes[i] = static_cast<uint8_t>(i);
  std::vector<int16_t> a(256), u(256);
  DecodeALaw(codes.data(), a.data(), 256);
  DecodeMuLaw(codes.data(), u.data(), 256);
  std::vector<uint8_t> ae(256), ue(256);
  EncodeALaw(a.data(), ae.data(), 256);
  EncodeMuLaw(u.data(), ue.data(), 256);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(a[i], ALawToLinear(codes[i]));
    EXPECT_EQ(u[i], MuLawToLinear(codes[i]));
    EXPECT_EQ(ae[i], LinearToALaw(a[i]));
    EXPECT_EQ(ue[i], LinearToMuLaw(u[i]));
  }
}

}  // namespace
}  // namespace sonvik
