// Compressed records read back into raw streams: a real fingerprint round trip, and records that
// are cut short or carry hostile header words.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/matching/song_fingerprint_util.h"
#include "tests/storage/matching/music_fingerprint.h"
#include "tests/storage/matching/word_streams.h"
#include "tests/support/audio/music.h"

namespace sonvik {
namespace {

// Only the length and seed are set here; rate and channel count stay at the MusicOptions defaults,
// which have to agree with the 44.1 kHz stereo that CompressedFingerprintOf and RawFingerprintOf
// assume.
std::vector<float> Music(double seconds, uint32_t seed) {
  test::MusicOptions options;
  options.seconds = seconds;
  options.seed = seed;
  return test::MakeMusic(options);
}

// A short real record, so that trying every truncation stays quick.
const test::CompressedMusic& ShortRecord() {
  // Generated on the first call and then shared by the tests, so callers copy the bytes before
  // changing them.
  static const test::CompressedMusic record = test::CompressedFingerprintOf(Music(2.5, 4));
  return record;
}

// `index` counts 4-byte words from the start of the record. The caller must make sure the record
// holds that word, and memcpy avoids an unaligned read.
uint32_t Word(const std::vector<uint8_t>& bytes, int index) {
  uint32_t word;
  std::memcpy(&word, bytes.data() + 4 * index, 4);
  return word;
}

// Decodes `bytes` from a heap block of exactly their size, so that the address sanitizer sees any
// read past the record.
uint32_t Decode(const std::vector<uint8_t>& bytes, CUncompressedFingerprint& out) {
  auto exact = std::make_unique<uint8_t[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  CCompressedFingerprint record;
  // An empty input becomes a null pointer with length 0, so the zero-length case also exercises a
  // record without data.
  record.data = bytes.empty() ? nullptr : exact.get();
  record.length = static_cast<uint32_t>(bytes.size());
  // Marker values that the tests look for afterwards; 3.25 is exact in binary, so comparing with
  // == is sound. The block is freed on return, so `out` is only usable if it holds its own copy of
  // the streams.
  record.duration = 3.25f;
  record.silencePercentage = 7;
  return CSongFingerprintUtil::ConvertToUncompressedFingerprint(record, out);
}

void ExpectRejected(const std::vector<uint8_t>& bytes, const char* what) {
  // `out` starts with a 4-byte 3-second stream, so the null and zero checks below show that a
  // failed conversion clears old contents rather than merely leaving an empty object alone.
  CUncompressedFingerprint out(reinterpret_cast<const uint8_t*>("abcd"), 4, nullptr, 0);
  EXPECT_EQ(Decode(bytes, out), CSongFingerprintUtil::kBadCompressedData) << what;
  EXPECT_EQ(out.GetThreeSecondData(), nullptr) << what;
  EXPECT_EQ(out.GetThreeSecondLength(), 0u) << what;
  EXPECT_EQ(out.GetSixSecondData(), nullptr) << what;
  EXPECT_EQ(out.GetSixSecondLength(), 0u) << what;
  // Duration and silence percentage are carried over from the record even when its data is
  // refused.
  EXPECT_EQ(out.GetDuration(), 3.25f) << what;
  EXPECT_EQ(out.GetSilencePercentage(), 7) << what;
}

TEST(CompressedRecordTest, RealFingerprintSurvivesCompressedRawCompressed) {
  const std::vector<float> music = Music(12.0, 1);
  const test::CompressedMusic compressed = test::CompressedFingerprintOf(music);
  // Guards against a trivially small record, for which the comparisons below would prove little.
  ASSERT_GT(compressed.bytes.size(), 1000u);
  const CCompressedFingerprint record = compressed.View();

  CUncompressedFingerprint raw;
  ASSERT_EQ(CSongFingerprintUtil::ConvertToUncompressedFingerprint(record, raw),
            CSongFingerprintUtil::kSuccess);
  // The same streams as the generator hands out raw.
  const CUncompressedFingerprint generated = test::RawFingerprintOf(music);
  EXPECT_EQ(test::Words(raw.GetThreeSecondData(), raw.GetThreeSecondLength()),
            test::Words(generated.GetThreeSecondData(), generated.GetThreeSecondLength()));
  EXPECT_EQ(test::Words(raw.GetSixSecondData(), raw.GetSixSecondLength()),
            test::Words(generated.GetSixSecondData(), generated.GetSixSecondLength()));
  EXPECT_EQ(raw.GetDuration(), compressed.duration);
  EXPECT_EQ(raw.GetSilencePercentage(), compressed.silencePercentage);

  CCompressedFingerprint again;
  ASSERT_EQ(CSongFingerprintUtil::ConvertToCompressedFingerprint(raw, again),
            CSongFingerprintUtil::kSuccess);
  EXPECT_TRUE(again == record) << "byte for byte, with the duration and silence percentage";
  // ConvertToCompressedFingerprint hands over an array that the caller deletes, while `record`
  // merely borrows the bytes of `compressed`.
  delete[] again.data;
}

TEST(CompressedRecordTest, RecordMayLieAtAnyByteAddress) {
  const std::vector<uint8_t>& bytes = ShortRecord().bytes;
  CUncompressedFingerprint aligned;
  ASSERT_EQ(Decode(bytes, aligned), CSongFingerprintUtil::kSuccess);
  // Shifts 1 to 3 cover the remaining positions relative to a 4-byte boundary. The duration and
  // silence percentage must be the ones Decode sets, or the final equality would fail for reasons
  // unrelated to alignment.
  for (size_t shift = 1; shift < 4; ++shift) {
    std::vector<uint8_t> buffer(bytes.size() + shift);
    std::memcpy(buffer.data() + shift, bytes.data(), bytes.size());
    CCompressedFingerprint record;
    record.data = buffer.data() + shift;
    record.length = static_cast<uint32_t>(bytes.size());
    record.duration = 3.25f;
    record.silencePercentage = 7;
    CUncompressedFingerprint shifted;
    ASSERT_EQ(CSongFingerprintUtil::ConvertToUncompressedFingerprint(record, shifted),
              CSongFingerprintUtil::kSuccess);
    EXPECT_TRUE(shifted == aligned) << "shift " << shift;
  }
}

TEST(CompressedRecordTest, EveryTruncationIsRejected) {
  const std::vector<uint8_t>& bytes = ShortRecord().bytes;
  // Lengths advance by single bytes, so cuts inside a word are tried as well as cuts between
  // words, both in the header and in the coded streams.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
    CUncompressedFingerprint out;
    ASSERT_EQ(Decode(cut, out), CSongFingerprintUtil::kBadCompressedData) << length << " bytes";
    ASSERT_EQ(out.GetThreeSecondLength(), 0u);
  }
  // The loop already covers length 0, but with a fresh `out`; this call adds the prefilled output
  // and the duration and silence checks.
  ExpectRejected({}, "no data");
}

TEST(CompressedRecordTest, HostileHeaderWordsAreRejected) {
  const std::vector<uint8_t>& bytes = ShortRecord().bytes;
  const uint32_t recordWords = static_cast<uint32_t>(bytes.size() / 4);
  const uint32_t offset1 = Word(bytes, 3);
  const uint32_t count1 = Word(bytes, 4);
  const uint32_t offset2 = Word(bytes, 5);
  const uint32_t count2 = Word(bytes, 6);
  // Offsets count words from the start of the record, so 7 is the first word after the header. The
  // second count must not be zero, or the case that sets word 6 to 0 would leave a valid record
  // unchanged.
  ASSERT_EQ(offset1, 7u);
  ASSERT_GT(count2, 0u);
  struct Case {
    int word;
    uint32_t value;
  };
  // Words 0 and 1 also get each other's valid value. Large offsets and counts probe 32-bit
  // wraparound: 0x40000000 sub-fingerprints of 4 bytes would come to 0 bytes, and 0x7FFFFFFF to
  // 0xFFFFFFFC.
  const Case cases[] = {
      {0, 0},           {0, 0x00010001},
      {0, 0xFFFFFFFF},  {1, 0},
      {1, 0x00010000},  {1, 0xFFFFFFFF},
      {3, 0},           {3, offset2 + 1},
      {3, recordWords}, {3, recordWords + 1},
      {3, 0x80000000},  {3, 0xFFFFFFFF},
      {4, 0},           {4, count1 * 8 + 100},
      {4, 0x40000000},  {4, 0x7FFFFFFF},
      {4, 0xFFFFFFFF},  {5, 0},
      {5, offset1},     {5, offset2 - 1},
      {5, offset2 + 1}, {5, recordWords + 1},
      {5, 0x80000000},  {5, 0xFFFFFFFF},
      {6, 0},           {6, count2 * 8 + 100},
      {6, 0x40000000},  {6, 0x7FFFFFFF},
      {6, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that exactly one header word is wrong at a time.
    std::vector<uint8_t> hostile = bytes;
    std::memcpy(hostile.data() + 4 * c.word, &c.value, 4);
    ExpectRejected(hostile, (std::to_string(c.word) + " = " + std::to_string(c.value)).c_str());
  }

  // The code table id is not checked.
  std::vector<uint8_t> otherTable = bytes;
  const uint32_t id = 0x12345678;
  std::memcpy(otherTable.data() + 8, &id, 4);
  CUncompressedFingerprint out;
  EXPECT_EQ(Decode(otherTable, out), CSongFingerprintUtil::kSuccess);
  // The count word gives sub-fingerprints and the length is in bytes, hence the factor 4.
  EXPECT_EQ(out.GetThreeSecondLength(), count1 * 4);
}

// Zero counts are valid here because both offsets equal the record's length, 28 bytes or 7 words.
// The same zero count in a record that still carries codes is refused by the hostile header test.
TEST(CompressedRecordTest, RecordWithoutSubFingerprintsDecodesToEmptyStreams) {
  // The seven header words only: both streams empty and at the record's end.
  const uint32_t header[7] = {0x00010000, 0x00010001, 0x651851FA, 7, 0, 7, 0};
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), header, sizeof header);
  CUncompressedFingerprint out;
  EXPECT_EQ(Decode(bytes, out), CSongFingerprintUtil::kSuccess);
  EXPECT_EQ(out.GetThreeSecondLength(), 0u);
  EXPECT_EQ(out.GetSixSecondLength(), 0u);
  EXPECT_EQ(out.GetDuration(), 3.25f);
}

}  // namespace
}  // namespace sonvik
