/*
 * Checks the bytes that WriteChromaBlob leaves in a record's blob by reading fields back at fixed
 * offsets. Chroma builds a record over vectors it owns, and U32At, F32At and U16At decode the
 * little-endian values after the write. What follows the segment scores moves with their count:
 * with S scores and K frames, the frame values start at 44 + 4S and the blob has 44 + 4S + 24K
 * bytes.
 */
#include "fingerprint/chroma/chroma_blob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "fingerprint/chroma/chroma_extractor.h"
#include "fingerprint/records/chroma_data.h"

namespace sonvik {
namespace {

// Put together byte by byte, so the result does not depend on the host's byte order. The top byte
// is cast before its shift because as an int a value of 0x80 or more would not fit. A blob that is
// too short makes at() throw.
uint32_t U32At(const std::vector<uint8_t>& blob, size_t offset) {
  return blob.at(offset) | blob.at(offset + 1) << 8 | blob.at(offset + 2) << 16 |
         static_cast<uint32_t>(blob.at(offset + 3)) << 24;
}

float F32At(const std::vector<uint8_t>& blob, size_t offset) {
  const uint32_t bits = U32At(blob, offset);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

uint16_t U16At(const std::vector<uint8_t>& blob, size_t offset) {
  return static_cast<uint16_t>(blob.at(offset) | blob.at(offset + 1) << 8);
}

// A record as the generator fills it, over arrays the test owns.
struct Chroma {
  std::vector<float> scores;
  std::vector<uint16_t> frames;  // 12 rows of K values
  // Holds raw pointers into the two vectors, so they must not be resized once the record is
  // filled.
  CChromaData record;

  Chroma(uint32_t segments, uint32_t k) : scores(segments), frames(12 * k) {
    // Rising values make a misplaced or swapped element visible.
    std::iota(scores.begin(), scores.end(), 0.25f);
    std::iota(frames.begin(), frames.end(), uint16_t{0x1234});
    record.sampleRate = 5512.5f;
    record.samplesPerFrame = 1024;
    record.bins = 12;
    record.frames = k;
    // 12 rows of 2-byte values: 24 bytes per frame.
    record.dataBytes = 24 * k;
    record.duration = static_cast<float>(k * 1024 / 5512.5);
    record.data = frames.data();
    record.scoreCount = segments;
    record.scores = scores.data();
  }
};

TEST(ChromaBlobTest, OneSegmentAndOneFrameMakeSeventyTwoBytes) {
  Chroma chroma(1, 1);
  ASSERT_EQ(WriteChromaBlob(chroma.record), kChromaOk);
  const std::vector<uint8_t>& blob = chroma.record.blob;
  ASSERT_EQ(blob.size(), 72u);
  EXPECT_EQ(std::string(blob.begin(), blob.begin() + 8), "CHR 1.0 ");
  EXPECT_STREQ(chroma.record.magic, "CHR ");
  EXPECT_STREQ(chroma.record.version, "1.0 ");
  EXPECT_EQ(U32At(blob, 8), 72u);
  EXPECT_EQ(F32At(blob, 12), 5512.5f);
  EXPECT_EQ(F32At(blob, 16), static_cast<float>(1024 / 5512.5));
  EXPECT_EQ(U32At(blob, 20), 1024u);
  EXPECT_EQ(U32At(blob, 24), 12u);
  EXPECT_EQ(U32At(blob, 28), 1u);
  EXPECT_EQ(U32At(blob, 32), 4u);
  EXPECT_EQ(F32At(blob, 36), 0.25f);
  EXPECT_EQ(U32At(blob, 40), 1u);
  EXPECT_EQ(U32At(blob, 44), 24u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(U16At(blob, 48 + 2 * i), 0x1234 + i);
  }
  // Little-endian to the byte: 72 is 48 00 00 00, the first frame value 34 12.
  EXPECT_EQ(blob[8], 72);
  EXPECT_EQ(blob[9], 0);
  EXPECT_EQ(blob[48], 0x34);
  EXPECT_EQ(blob[49], 0x12);
}

TEST(ChromaBlobTest, TwentySegmentsPutTheFramesAtOffset124) {
  Chroma chroma(20, 1000);
  ASSERT_EQ(WriteChromaBlob(chroma.record), kChromaOk);
  const std::vector<uint8_t>& blob = chroma.record.blob;
  ASSERT_EQ(blob.size(), 124u + 24000u);
  EXPECT_EQ(U32At(blob, 8), 124u + 24000u);
  EXPECT_NEAR(F32At(blob, 16), 185.76, 0.005);
  EXPECT_EQ(U32At(blob, 28), 20u);
  EXPECT_EQ(U32At(blob, 32), 80u);
  for (size_t s = 0; s < 20; ++s) {
    EXPECT_EQ(F32At(blob, 36 + 4 * s), 0.25f + s);
  }
  EXPECT_EQ(U32At(blob, 116), 1000u);
  EXPECT_EQ(U32At(blob, 120), 24000u);
  EXPECT_EQ(U16At(blob, 124), 0x1234);
  // The last of 12000 values, at offset 24122, fills the final two bytes of the 24124.
  EXPECT_EQ(U16At(blob, 124 + 2 * 11999), static_cast<uint16_t>(0x1234 + 11999));
}

TEST(ChromaBlobTest, ASecondWriteReplacesAndFreesTheFirstBlob) {
  // The sanitizer's leak check shows that the first blob is freed.
  Chroma chroma(1, 1);
  ASSERT_EQ(WriteChromaBlob(chroma.record), kChromaOk);
  ASSERT_EQ(chroma.record.blob.size(), 72u);
  Chroma longer(3, 2);
  longer.record.blob = chroma.record.blob;  // a record that already holds a blob
  ASSERT_EQ(WriteChromaBlob(longer.record), kChromaOk);
  // 44 + 4 * 3 + 24 * 2 = 104 bytes; appending to the old 72 would give 176.
  EXPECT_EQ(longer.record.blob.size(), 44u + 12u + 48u);
  EXPECT_EQ(U32At(longer.record.blob, 8), 104u);
  EXPECT_EQ(U32At(longer.record.blob, 28), 3u);
}

}  // namespace
}  // namespace sonvik
