/*
 * Pins the layout of a compressed fingerprint record from three sides. Literal records fix the
 * words for tiny inputs, a second call on one compressor shows what an empty first stream leaves
 * alone, and a round trip checks the header against bit counts from a separate encoder before
 * decoding both streams. Offsets in the header count 32-bit words while record lengths and spans
 * count bytes, hence the factors of 4.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "fingerprint/coding/compressed_fingerprint_format.h"
#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "fingerprint/coding/fingerprint_compressor.h"
#include "fingerprint/coding/fingerprint_decoder.h"
#include "fingerprint/coding/fingerprint_encoder.h"

namespace sonvik {
namespace {

// Uses memcpy because data points at bytes and need not be aligned for uint32_t; the words come
// out in the host's byte order.
std::vector<uint32_t> RecordWords(const CCompressedFingerprint& record) {
  std::vector<uint32_t> words(record.length / 4);
  std::memcpy(words.data(), record.data, words.size() * 4);
  return words;
}

TEST(CompressorTest, RecordsOfTheSmallestStreams) {
  struct Case {
    std::vector<uint32_t> threeSecond;
    std::vector<uint32_t> sixSecond;
    std::vector<uint32_t> record;
  };
  // In the last case 5 is stored as it stands and 4 becomes the code 0x78, so the first stream
  // fills words 7 and 8. The second offset is then 9, the end of the record, because that stream
  // has no words.
  const Case cases[] = {
      {{0xCAFEF00D}, {}, {0x00010000, 0x00010001, 0x651851FA, 7, 1, 8, 0, 0xCAFEF00D}},
      {{0x11111111},
       {0x22222222},
       {0x00010000, 0x00010001, 0x651851FA, 7, 1, 8, 1, 0x11111111, 0x22222222}},
      {{5, 4}, {}, {0x00010000, 0x00010001, 0x651851FA, 7, 2, 9, 0, 5, 0x78}},
  };
  for (const Case& c : cases) {
    CFingerprintCompressor compressor;
    CCompressedFingerprint out;
    // Preset so the checks below can tell a field that Compress overwrites from one it leaves
    // alone.
    out.duration = 2.5f;
    out.silencePercentage = 40;
    compressor.Compress(c.threeSecond, c.sixSecond, out);
    EXPECT_EQ(out.length, 4 * c.record.size());
    EXPECT_EQ(RecordWords(out), c.record);
    EXPECT_EQ(out.silencePercentage, -1);
    EXPECT_EQ(out.duration, 2.5f);  // the caller's to set
  }
}

TEST(CompressorTest, EmptyThreeSecondStreamKeepsThePreviousRecord) {
  CFingerprintCompressor compressor;
  CCompressedFingerprint out;
  compressor.Compress({5, 4}, {7}, out);
  const uint8_t* data = out.data;
  const std::vector<uint32_t> before = RecordWords(out);

  out.silencePercentage = 3;
  compressor.Compress({}, {1, 2, 3}, out);
  EXPECT_EQ(out.length, 0u);
  EXPECT_EQ(out.data, data);
  EXPECT_EQ(out.silencePercentage, -1);
  // Compress set the length to 0, so the old one is put back by hand to read the earlier bytes
  // through the same pointer.
  out.length = static_cast<uint32_t>(4 * before.size());
  EXPECT_EQ(RecordWords(out), before);  // still valid and unchanged
}

// Reads a record back as a reader must: bounded by its length, checking both streams' extents.
TEST(CompressorTest, HeaderWordsStateTheExtentOfBothStreams) {
  std::mt19937 random(5);
  for (const size_t count : {1, 2, 33, 700}) {
    // A count of 1 leaves the second stream empty, while 700 gives it 350 words.
    std::vector<uint32_t> threeSecond(count), sixSecond(count / 2);
    for (auto& w : threeSecond) w = random() & 0x0F0F00FF;
    for (auto& w : sixSecond) w = random();

    CFingerprintCompressor compressor;
    CCompressedFingerprint out;
    compressor.Compress(threeSecond, sixSecond, out);
    const std::vector<uint32_t> words = RecordWords(out);
    ASSERT_GE(words.size(), 7u);
    EXPECT_EQ(out.length % 4, 0u);
    EXPECT_EQ(words[kCompressedStream1OffsetIndex], kCompressedHeaderWords);
    EXPECT_EQ(words[kCompressedStream1CountIndex], threeSecond.size());
    EXPECT_EQ(words[kCompressedStream2CountIndex], sixSecond.size());

    // Each stream's bits, counted by coding it alone.
    CFingerprintEncoder encoder(GetFingerprintCodeTable());
    std::vector<uint32_t> scratch(2 * count + 2);
    const int64_t bits1 =
        encoder.Encode(threeSecond.data(), static_cast<int32_t>(count), scratch.data());
    const int64_t bits2 =
        encoder.Encode(sixSecond.data(), static_cast<int32_t>(sixSecond.size()), scratch.data());
    const uint32_t offset2 = words[kCompressedStream2OffsetIndex];
    // Adding 31 rounds up to whole words: 33 bits take 64 / 32 = 2 words and 32 bits take 1. The
    // second stream therefore starts on a word boundary.
    EXPECT_EQ(offset2, 7 + (bits1 + 31) / 32);
    EXPECT_EQ(words.size(), offset2 + (bits2 + 31) / 32);

    const std::span<const uint8_t> record(out.data, out.length);
    CFingerprintDecoder decoder(GetFingerprintCodeTable());
    std::vector<uint32_t> decoded1(count), decoded2(sixSecond.size());
    EXPECT_EQ(decoder.Decode(decoded1.data(), static_cast<int32_t>(count),
                             record.subspan(4 * kCompressedHeaderWords, 4 * (offset2 - 7))),
              bits1);
    EXPECT_EQ(decoder.Decode(decoded2.data(), static_cast<int32_t>(sixSecond.size()),
                             record.subspan(4 * offset2)),
              bits2);
    EXPECT_EQ(decoded1, threeSecond);
    EXPECT_EQ(decoded2, sixSecond);

    // The bits above each stream's last code are 0.
    if (bits1 % 32 != 0) {
      // Codes fill a word from its low bit, so after 37 bits the last word shifted right by 5 must
      // be 0. A remainder of 0 means a full word with no spare bits to check.
      EXPECT_EQ(words[offset2 - 1] >> (bits1 % 32), 0u);
    }
    if (bits2 % 32 != 0) {
      // An empty second stream has 0 bits and skips this check; words.back() would then belong to
      // the first stream.
      EXPECT_EQ(words.back() >> (bits2 % 32), 0u);
    }
  }
}

}  // namespace
}  // namespace sonvik
