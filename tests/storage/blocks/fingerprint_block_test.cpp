/*
 * Pins down which members of a fingerprint block each operation covers. Equality looks at the
 * stream id, time stamp, extra value and span but not at the words, whereas the serialised form
 * carries the words and their length and nothing else. Copying takes both. The tests stand alone
 * and share only a helper that fills the words.
 */
#include "storage/blocks/fingerprint_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "runtime/streams/memory_writer.h"

namespace sonvik {
namespace {

CFingerprintBlock NumberedBlock() {
  CFingerprintBlock block;
  for (int i = 0; i < CFingerprintBlock::kWords; ++i) {
    // The factor is odd, so all words differ and one that is lost or misplaced shows up. Word 1 is
    // 0x02000326.
    block.words[i] = 0x01000193u * static_cast<uint32_t>(i + 1);
  }
  return block;
}

TEST(FingerprintBlockTest, DefaultBlock) {
  const CFingerprintBlock block;
  for (uint32_t word : block.words) ASSERT_EQ(word, 0u);
  EXPECT_TRUE(block.streamId.empty());
  EXPECT_EQ(block.timeStamp, CDateTime(1, 1, 1, CTimeOfDay(0, 0, 0, 0)));
  EXPECT_EQ(block.extraValue, -1);
  EXPECT_EQ(block.span, 0.0);
  EXPECT_EQ(sizeof block.words, 2048u);
}

TEST(FingerprintBlockTest, HeaderEqualityComparesHeaderMembersOnly) {
  CFingerprintBlock a = NumberedBlock();
  a.streamId = "radio";
  a.timeStamp = CDateTime(2024, 1, 31, CTimeOfDay(10, 0, 0, 0));
  a.extraValue = 5;
  CFingerprintBlock b = a;
  b.words[3] ^= 1;
  EXPECT_TRUE(a == b) << "words are not part of the header";

  // Spans count as equal while they differ by less than 0.0001 in either direction; the other side
  // is 0.0 here.
  b.span = 0.00009;
  EXPECT_TRUE(a == b);
  b.span = 0.0001;
  EXPECT_FALSE(a == b);
  b.span = -0.0001;
  EXPECT_FALSE(a == b);

  b = a;
  b.extraValue = 6;
  EXPECT_FALSE(a == b);
  b = a;
  b.streamId = "radi";
  EXPECT_FALSE(a == b);
  // The explicit length keeps the trailing zero byte. A comparison as C strings would stop there
  // and find the ids equal.
  b.streamId = std::string("radio\0", 6);
  EXPECT_FALSE(a == b);
  b = a;
  b.timeStamp.AddMilliseconds(1);
  EXPECT_FALSE(a == b);
}

TEST(FingerprintBlockTest, ConstructionAndAssignmentCopyTheWords) {
  const CFingerprintBlock numbered = NumberedBlock();
  const CFingerprintBlock fromWords(numbered.words);
  EXPECT_EQ(std::memcmp(fromWords.words, numbered.words, sizeof numbered.words), 0);
  EXPECT_EQ(fromWords.extraValue, -1);

  CFingerprintBlock assigned;
  // Set beforehand to show that assignment replaces the id with the source's empty one.
  assigned.streamId = "x";
  assigned = numbered;
  EXPECT_EQ(std::memcmp(assigned.words, numbered.words, sizeof numbered.words), 0);
  EXPECT_TRUE(assigned.streamId.empty());
}

TEST(FingerprintBlockTest, SerialisedFormIsTheLengthAndTheWords) {
  CFingerprintBlock block = NumberedBlock();
  block.streamId = "not serialised";
  CMemoryWriter writer;
  block.Serialize(writer);
  ASSERT_TRUE(writer.IsOk());
  const auto bytes = writer.GetBytes();
  ASSERT_EQ(bytes.size(), 4u + 2048u);
  EXPECT_EQ(bytes[0], 0x00);  // 2048 = 0x800, little-endian
  EXPECT_EQ(bytes[1], 0x08);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x00);
  // Word 0 is 0x01000193: its low byte first.
  EXPECT_EQ(bytes[4], 0x93);
  EXPECT_EQ(bytes[7], 0x01);

  CFingerprintBlock back;
  // These values must survive, as reading fills in the words alone.
  back.streamId = "kept";
  back.extraValue = 11;
  CMemoryReader reader(bytes);
  back.Deserialize(reader);
  ASSERT_TRUE(reader.IsOk());
  EXPECT_EQ(std::memcmp(back.words, block.words, sizeof block.words), 0);
  EXPECT_EQ(back.streamId, "kept");
  EXPECT_EQ(back.extraValue, 11);
}

TEST(FingerprintBlockTest, AnotherLengthWordIsMalformed) {
  std::vector<uint8_t> bytes(4 + 2048, 0xAB);
  // One word short of the 2048 bytes that a block requires.
  const uint32_t length = 2044;
  std::memcpy(bytes.data(), &length, 4);
  CFingerprintBlock block;
  CMemoryReader reader(bytes);
  block.Deserialize(reader);
  EXPECT_FALSE(reader.IsOk());
  // The stream is full of 0xAB, so zeros here mean that the length was rejected before any word
  // was stored.
  for (uint32_t word : block.words) ASSERT_EQ(word, 0u);

  // A stream that ends inside the words fails too.
  std::memcpy(bytes.data(), &CFingerprintBlock::kBytes, 4);
  // The length is right this time, but after its 4 bytes only 96 remain, 24 of the 512 words.
  CMemoryReader shortReader(std::span<const uint8_t>(bytes.data(), 100));
  block.Deserialize(shortReader);
  EXPECT_FALSE(shortReader.IsOk());
}

}  // namespace
}  // namespace sonvik
