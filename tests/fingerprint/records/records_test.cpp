/*
 * Checks that the fingerprint records behave as values: that copies, assignments, moves and resets
 * leave the right contents behind, and what equality counts as a difference. Most tests fill a
 * record from a small local buffer, copy or assign it, then change or clear one side and look at
 * the other, comparing addresses as well as contents. Null streams, null texts, self-assignment
 * and a negative block count are covered as ordinary input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/fingerprint_block_list.h"
#include "fingerprint/records/song_fingerprint_comparison.h"
#include "fingerprint/records/song_meta_data.h"
#include "fingerprint/records/uncompressed_fingerprint.h"

namespace sonvik {
namespace {

// A record that borrows `bytes`, as one filled by a generator does.
CCompressedFingerprint Borrowing(std::vector<uint8_t>& bytes, float duration) {
  // The record keeps the vector's own pointer, so the vector must outlive it and must not
  // reallocate while the record is in use.
  CCompressedFingerprint record;
  record.data = bytes.data();
  record.length = static_cast<uint32_t>(bytes.size());
  record.duration = duration;
  record.silencePercentage = 12;
  return record;
}

TEST(CompressedFingerprintTest, CopiesOwnTheirBytes) {
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  const CCompressedFingerprint borrowed = Borrowing(bytes, 1.5f);

  // The copy has to allocate its own bytes: with a shared pointer, the write to `bytes[4]` below
  // would show in both records and they would still compare equal.
  CCompressedFingerprint copy(borrowed);
  ASSERT_NE(copy.data, borrowed.data);
  EXPECT_TRUE(copy == borrowed);
  bytes[4] = 9;  // the source changes; the copy does not
  EXPECT_FALSE(copy == borrowed);
  EXPECT_EQ(copy.data[4], 5);

  CCompressedFingerprint assigned(copy);
  assigned = borrowed;  // frees its own bytes first (the sanitizer sees a leak otherwise)
  EXPECT_TRUE(assigned == borrowed);
  // An assignment that released its bytes before noticing that source and target are one would
  // copy from freed memory here.
  const CCompressedFingerprint& self = assigned;
  assigned = self;
  EXPECT_TRUE(assigned == borrowed);

  // Assigning a default record has to drop the old bytes and bring back the defaults, among them a
  // silence percentage of -1 rather than 0.
  const CCompressedFingerprint empty;
  assigned = empty;
  EXPECT_EQ(assigned.data, nullptr);
  EXPECT_EQ(assigned.length, 0u);
  EXPECT_EQ(assigned.silencePercentage, -1);
  // Freed by hand, since a borrowing record holds the same bare pointer and must not release it
  // when it goes out of scope. `assigned` needs no such line: its last assignment left it null.
  delete[] copy.data;
}

TEST(CompressedFingerprintTest, EqualityIsExact) {
  std::vector<uint8_t> bytes = {7, 7, 7};
  std::vector<uint8_t> same = bytes;
  EXPECT_TRUE(Borrowing(bytes, 1.0f) == Borrowing(same, 1.0f));
  // 1.0000001f rounds to 1 + 2^-23, the next float above 1, so even the smallest step in the
  // duration makes the records unequal.
  EXPECT_FALSE(Borrowing(bytes, 1.0f) == Borrowing(same, 1.0000001f));
  CCompressedFingerprint otherSilence = Borrowing(same, 1.0f);
  otherSilence.silencePercentage = 13;
  EXPECT_FALSE(Borrowing(bytes, 1.0f) == otherSilence);
  same[2] = 8;
  EXPECT_FALSE(Borrowing(bytes, 1.0f) == Borrowing(same, 1.0f));
}

TEST(UncompressedFingerprintTest, CopiesAreDeepAndKeepNullStreams) {
  const uint8_t three[] = {1, 0, 0, 0, 2, 0, 0, 0};
  // Lengths are in bytes, 8 here, and a stream that was not produced is a null pointer with length
  // 0.
  CUncompressedFingerprint record(three, sizeof three, nullptr, 0);
  EXPECT_EQ(record.GetDuration(), 0.0f);
  EXPECT_EQ(record.GetSilencePercentage(), -1);
  record.SetDuration(3.25f);
  record.SetSilencePercentage(50);

  const CUncompressedFingerprint copy(record);
  EXPECT_NE(copy.GetThreeSecondData(), record.GetThreeSecondData());
  EXPECT_EQ(std::memcmp(copy.GetThreeSecondData(), three, sizeof three), 0);
  EXPECT_EQ(copy.GetSixSecondData(), nullptr);
  EXPECT_EQ(copy.GetSixSecondLength(), 0u);
  EXPECT_TRUE(copy == record);

  const uint8_t six[] = {9, 9, 9, 9};
  // Holds its stream on the other side from `record`, so the assignment below must both create a
  // three-second stream and bring the six-second one back to null.
  CUncompressedFingerprint other(nullptr, 0, six, sizeof six);
  EXPECT_FALSE(other == record);
  other = record;
  EXPECT_TRUE(other == record);
  const CUncompressedFingerprint& self = other;
  other = self;
  EXPECT_TRUE(other == record);

  CUncompressedFingerprint moved(std::move(other));
  EXPECT_TRUE(moved == record);
  moved.Clear();
  EXPECT_TRUE(moved == CUncompressedFingerprint());
  EXPECT_EQ(moved.GetThreeSecondData(), nullptr);
}

TEST(UncompressedFingerprintTest, EqualityComparesEveryField) {
  const uint8_t a[] = {1, 2, 3, 4};
  const uint8_t b[] = {1, 2, 3, 5};
  const CUncompressedFingerprint base(a, 4, a, 4);
  EXPECT_FALSE(base == CUncompressedFingerprint(a, 4, b, 4));
  EXPECT_FALSE(base == CUncompressedFingerprint(b, 4, a, 4));
  EXPECT_FALSE(base == CUncompressedFingerprint(a, 4, nullptr, 0));
  CUncompressedFingerprint longer(a, 4, a, 4);
  longer.SetDuration(1.0000001f);
  EXPECT_FALSE(base == longer);
  // Back to the constructor's duration, which leaves the silence percentage as the one difference:
  // 0 set here against the default of -1.
  longer.SetDuration(0.0f);
  longer.SetSilencePercentage(0);
  EXPECT_FALSE(base == longer);
}

TEST(SongMetaDataTest, TextsAreOwnedCopies) {
  char artist[] = "first";
  CSongMetaData data(artist, "title", nullptr, "supplier");
  // Changes the caller's buffer after construction; a record that kept the pointer would now read
  // "First".
  artist[0] = 'F';
  EXPECT_STREQ(data.GetArtist(), "first");
  EXPECT_STREQ(data.GetTitle(), "title");
  EXPECT_EQ(data.GetAlbum(), nullptr);
  EXPECT_STREQ(data.GetSupplier(), "supplier");

  data.SetArtist("second");
  EXPECT_STREQ(data.GetArtist(), "second");
  data.SetAlbum("album");
  EXPECT_STREQ(data.GetAlbum(), "album");

  CSongMetaData copy(data);
  EXPECT_NE(copy.GetArtist(), data.GetArtist());
  EXPECT_STREQ(copy.GetArtist(), "second");
  data.SetArtist(nullptr);
  EXPECT_EQ(data.GetArtist(), nullptr);
  EXPECT_STREQ(copy.GetArtist(), "second");

  // The address is compared as well as the text, so self-assignment must leave the strings where
  // they are instead of making new ones.
  const char* title = copy.GetTitle();
  const CSongMetaData& self = copy;
  copy = self;
  EXPECT_EQ(copy.GetTitle(), title);
  EXPECT_STREQ(copy.GetTitle(), "title");
  copy = CSongMetaData();
  EXPECT_EQ(copy.GetTitle(), nullptr);
}

TEST(BlockRecordsTest, ResetGivesZeroedBlocksAndEntries) {
  CFingerprintBlockList list;
  EXPECT_EQ(list.GetWords(), nullptr);
  list.Reset(3);
  ASSERT_EQ(list.GetCount(), 3u);
  ASSERT_NE(list.GetWords(), nullptr);
  // Touches the last word of the last block, index 1535, so the list must really hold 3 * 512
  // words.
  list.GetWords()[3 * 512 - 1] = 1;
  list.Reset(2);
  for (uint32_t i = 0; i < 2 * 512; ++i) ASSERT_EQ(list.GetWords()[i], 0u);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetWords(), nullptr);

  CSongFingerprintComparison comparison;
  EXPECT_EQ(comparison.GetBlockCount(), 0);
  EXPECT_EQ(comparison.GetOffsets(), nullptr);
  comparison.Reset(4);
  EXPECT_EQ(comparison.GetBlockCount(), 4);
  int32_t* offsets = comparison.GetOffsets();
  float* rates = comparison.GetBitErrorRates();
  ASSERT_NE(offsets, nullptr);
  ASSERT_NE(rates, nullptr);
  EXPECT_EQ(offsets[3], 0);
  EXPECT_EQ(rates[3], 0.0f);
  // A negative count is taken as zero, and the arrays of the earlier Reset are gone.
  comparison.Reset(-2);
  EXPECT_EQ(comparison.GetBlockCount(), 0);
  EXPECT_EQ(comparison.GetBitErrorRates(), nullptr);
}

}  // namespace
}  // namespace sonvik
