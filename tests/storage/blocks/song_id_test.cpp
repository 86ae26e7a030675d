/*
 * Checks that a song id made of two 32-bit halves converts to decimal text and back without loss.
 * The tests build ids through one helper or by parsing, compare the halves afterwards, and expect
 * FromString to return 0 for accepted text and -1 for refused text. A refusal must leave the
 * earlier value in place.
 */
#include "storage/blocks/song_id.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sonvik {
namespace {

// Takes the high half first, while Set takes the low half first; swapping the two here would turn
// 42 into 42 x 2^32.
CSongID Id(uint32_t high, uint32_t low) {
  CSongID id;
  id.Set(low, high);
  return id;
}

TEST(SongIdTest, DecimalTextOfTheValue) {
  struct Case {
    uint32_t high;
    uint32_t low;
    const char* text;
  };
  // The value is high x 2^32 + low, so {1, 0} gives 4294967296, the first id that needs the high
  // half.
  const Case cases[] = {{0, 0, "0"},
                        {0, 42, "42"},
                        {0, 0xFFFFFFFF, "4294967295"},
                        {1, 0, "4294967296"},
                        {0x12345678, 0x9ABCDEF0, "1311768467463790320"},
                        {0xFFFFFFFF, 0xFFFFFFFF, "18446744073709551615"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Id(c.high, c.low).ToString(), c.text);
    CSongID parsed;
    ASSERT_EQ(parsed.FromString(c.text), 0) << c.text;
    EXPECT_EQ(parsed.high, c.high) << c.text;
    EXPECT_EQ(parsed.low, c.low) << c.text;
  }
}

TEST(SongIdTest, NewIdIsZeroAndDefaultIdIsAllOnes) {
  const CSongID id;
  EXPECT_EQ(id.high, 0u);
  EXPECT_EQ(id.low, 0u);
  EXPECT_EQ(kDefaultSongID.high, 0xFFFFFFFFu);
  EXPECT_EQ(kDefaultSongID.low, 0xFFFFFFFFu);
}

TEST(SongIdTest, LeadingZerosAreTaken) {
  CSongID id;
  ASSERT_EQ(id.FromString("00042"), 0);
  EXPECT_EQ(id.ToString(), "42");
  ASSERT_EQ(id.FromString("000000000018446744073709551615"), 0);
  EXPECT_EQ(id.ToString(), "18446744073709551615");
}

TEST(SongIdTest, RefusedTextsLeaveTheIdUnchanged) {
  const char* const refused[] = {"", " 42", "42 ", "4 2", "+42", "-42", "42a", "0x2A", "1e3",
                                 // Above the largest id: these would wrap onto other songs.
                                 "18446744073709551616", "18446744073709551620",
                                 "99999999999999999999", "100000000000000000000"};
  for (const char* text : refused) {
    CSongID id = Id(7, 9);
    EXPECT_EQ(id.FromString(text), -1) << '"' << text << '"';
    EXPECT_EQ(id.high, 7u) << text;
    EXPECT_EQ(id.low, 9u) << text;
  }
  CSongID id = Id(7, 9);
  // The explicit length 3 keeps the zero byte inside the string, which would otherwise end after
  // the 4. The literal is split because a 2 directly after \0 would be read as part of one octal
  // escape.
  EXPECT_EQ(id.FromString(std::string("4\0"
                                      "2",
                                      3)),
            -1);
}

TEST(SongIdTest, TextRoundTripKeepsEveryId) {
  uint64_t value = 1;
  for (int i = 0; i < 200; ++i) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    const CSongID id = Id(static_cast<uint32_t>(value >> 32), static_cast<uint32_t>(value));
    CSongID back;
    ASSERT_EQ(back.FromString(id.ToString()), 0);
    EXPECT_EQ(back.high, id.high);
    EXPECT_EQ(back.low, id.low);
    EXPECT_EQ(id.ToString(), std::to_string(value));
  }
}

}  // namespace
}  // namespace sonvik
