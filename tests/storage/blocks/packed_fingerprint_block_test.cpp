#include "storage/blocks/packed_fingerprint_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/fingerprint/expected_codes.h"

namespace sonvik {
namespace {

// The bits of a run coded as the format states: the first word raw, then the code lengths of the
// four bytes of each word's XOR with the one before.
int64_t RunBits(const std::vector<uint32_t>& words) {
  int64_t bits = 32;
  for (size_t i = 1; i < words.size(); ++i) {
    const uint32_t x = words[i] ^ words[i - 1];
    for (int k = 0; k < 4; ++k) bits += test::kExpectedCodes[(x >> (8 * k)) & 0xFF].length;
  }
  return bits;
}

// 32 stream bits from bit `position`: bit i of the stream is bit i mod 8 of byte i / 8.
uint32_t StreamBits(const uint8_t* data, int64_t position) {
  uint32_t value = 0;
  for (int i = 0; i < 32; ++i) {
    const int64_t p = position + i;
    value |= static_cast<uint32_t>((data[p / 8] >> (p % 8)) & 1) << i;
  }
  return value;
}

std::vector<uint32_t> Kept(const uint32_t* words) {
  std::vector<uint32_t> kept;
  for (int i = 256; i < 512; i += 3) kept.push_back(words[i]);
  return kept;
}

TEST(PackedFingerprintBlockTest, ZeroBlockPacksTo178Bytes) {
  const uint32_t words[512] = {};
  CPackedFingerprintBlock packed;
  std::fill(std::begin(packed.data), std::end(packed.data), 0xEE);
  PackFingerprintBlock(packed, words);
  // Two raw words and 255 + 85 words of four one-bit codes: 64 + 1360 bits.
  EXPECT_EQ(packed.byteCount, 178u);
  for (uint32_t i = 178; i < CPackedFingerprintBlock::kDataBytes; ++i) {
    ASSERT_EQ(packed.data[i], 0) << "byte " << i;
  }
  uint32_t back[512];
  std::fill(std::begin(back), std::end(back), 1u);
  UnpackFingerprintBlock(back, packed.data);
  for (uint32_t word : back) ASSERT_EQ(word, 0u);
}

TEST(PackedFingerprintBlockTest, KeepsTheHeadExactlyAndEveryThirdTailWord) {
  uint32_t words[512];
  uint32_t state = 12345;
  for (int i = 0; i < 256; ++i) {
    // Neighbours differ in a few bits, as sub-fingerprints do, with now and then a jump.
    state = state * 1664525u + 1013904223u;
    words[i] =
        i == 0 ? state : words[i - 1] ^ (1u << (state >> 27)) ^ ((state & 0xF) == 0 ? state : 0);
  }
  for (int i = 256; i < 512; ++i) words[i] = static_cast<uint32_t>(i - 256);

  CPackedFingerprintBlock packed;
  PackFingerprintBlock(packed, words);
  const std::vector<uint32_t> head(words, words + 256);
  const int64_t headBits = RunBits(head);
  const int64_t tailBits = RunBits(Kept(words));
  EXPECT_EQ(packed.byteCount, static_cast<uint32_t>((headBits + tailBits + 7) / 8));
  EXPECT_EQ(StreamBits(packed.data, 0), words[0]);
  EXPECT_EQ(StreamBits(packed.data, headBits), words[256]) << "the tail starts raw";

  uint32_t back[512] = {};
  UnpackFingerprintBlock(back, packed.data);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(back[i], words[i]) << "word " << i;
  for (int i = 0; i < 256; ++i) {
    const uint32_t expected = i == 255 ? 255u : static_cast<uint32_t>(i / 3 * 3);
    ASSERT_EQ(back[256 + i], expected) << "word " << 256 + i;
  }
}

TEST(PackedFingerprintBlockTest, UnpackingAnyBufferStaysInsideIt) {
  // Long codes everywhere: the decoder takes the most bits it can, and must stop at the buffer.
  for (uint8_t fill : {0x00, 0xFF, 0x5A}) {
    auto data = std::make_unique<uint8_t[]>(CPackedFingerprintBlock::kDataBytes);
    std::fill(data.get(), data.get() + CPackedFingerprintBlock::kDataBytes, fill);
    uint32_t out[512];
    UnpackFingerprintBlock(out, data.get());
    EXPECT_EQ(out[0], fill * 0x01010101u);
  }
}

TEST(PackedFingerprintBlockTest, FrameIndexesAndTimes) {
  const double h3 = static_cast<float>(64 / 5512.5);
  const double o3 = static_cast<float>(1088 / 5512.5);
  const double h6 = static_cast<float>(128 / 5512.5);
  const double o6 = static_cast<float>(2176 / 5512.5);
  EXPECT_DOUBLE_EQ(FrameIndexToTime(0, 3), o3);
  EXPECT_DOUBLE_EQ(FrameIndexToTime(100, 3), 100 * h3 + o3);
  EXPECT_DOUBLE_EQ(FrameIndexToTime(-17, 6), -17 * h6 + o6);
  EXPECT_EQ(TimeToFrameIndex(static_cast<float>(o3), 3), 0);
  EXPECT_EQ(TimeToFrameIndex(static_cast<float>(o6), 6), 0);
  for (int32_t frame : {0, 1, 99, 1000, 25839}) {
    EXPECT_EQ(TimeToFrameIndex(static_cast<float>(FrameIndexToTime(frame, 3)), 3), frame);
    EXPECT_EQ(TimeToFrameIndex(static_cast<float>(FrameIndexToTime(frame, 6)), 6), frame);
  }
  // Half a hop rounds up.
  EXPECT_EQ(TimeToFrameIndex(static_cast<float>(o3 + 10.5 * h3 + 1e-6), 3), 11);
  EXPECT_EQ(TimeToFrameIndex(static_cast<float>(o3 + 10.4 * h3), 3), 10);
}

TEST(PackedFingerprintBlockTest, EntriesWithoutAHopGiveFrameZero) {
  for (uint32_t configuration : {0u, 1u, 5u, 7u, 1000u}) {
    EXPECT_EQ(TimeToFrameIndex(12.0f, configuration), 0) << configuration;
    EXPECT_EQ(FrameIndexToTime(50, configuration), 0.0) << configuration;
  }
}

}  // namespace
}  // namespace sonvik
