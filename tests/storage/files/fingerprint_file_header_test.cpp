/*
 * Pins the byte layout of the file header and the rules for refusing one. Serialised turns a
 * header into bytes and Read turns bytes back into a header, so most tests write a good header,
 * change bytes at known offsets and read the result. The offsets follow from the layout: the name
 * starts at byte 32, and all that comes after it moves with the name's length. An empty name gives
 * 64 bytes in all, "abc" gives 67.
 */
#include "storage/files/fingerprint_file_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "runtime/streams/memory_writer.h"

namespace sonvik {
namespace {

std::vector<uint8_t> Serialised(const CFingerprintFileHeader& header) {
  CMemoryWriter writer;
  header.Serialize(writer);
  EXPECT_TRUE(writer.IsOk());
  const auto bytes = writer.GetBytes();
  return {bytes.begin(), bytes.end()};
}

CFingerprintFileHeader Read(const std::vector<uint8_t>& bytes) {
  CFingerprintFileHeader header;
  CMemoryReader reader(bytes);
  header.Deserialize(reader);
  // Holds for each header read in these tests: a refused header also leaves its reader in the
  // failed state, so a caller may check either.
  EXPECT_EQ(reader.IsOk(), header.IsValid());
  return header;
}

// Copies the value in the machine's byte order, which matches the file's low byte first on a
// little-endian machine.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  std::memcpy(bytes.data() + at, &value, 2);
}

TEST(FileHeaderTest, DefaultHeaderBytes) {
  // The magic, version, name length, name, date and trailer each follow a 32-bit count of their
  // bytes; the code table id, block length, time of day and span have none.
  const std::vector<uint8_t> expected = {
      4,    0,    0,    0,    'F',  'P',  'F',  0,  // magic
      2,    0,    0,    0,    0x00, 0x05,           // version 0x0500
      0xFA, 0x51, 0x18, 0x65,                       // code table id
      3,    0,    0,    0,                          // block length
      2,    0,    0,    0,    0,    0,              // name length
      0,    0,    0,    0,                          // name
      4,    0,    0,    0,    1,    0,    1,    1,
      0,    0,    0,    0,    0,    0,    0,    0,      // 0001-01-01 00:00:00.000
      0,    0,    0,    0,    0,    0,    0,    0,      // span
      4,    0,    0,    0,    0x01, 0x00, 0x01, 0x00};  // trailer
  EXPECT_EQ(Serialised(CFingerprintFileHeader()), expected);
}

TEST(FileHeaderTest, RoundTripAndOffsets) {
  CFingerprintFileHeader header;
  header.SetName("abc");
  header.SetBlockLength(6);
  header.SetDateTime(CDateTime(2024, 1, 31, CTimeOfDay(10, 2, 3, 4)));
  header.SetSpan(5.944308);
  const std::vector<uint8_t> bytes = Serialised(header);
  ASSERT_EQ(bytes.size(), 67u) << "the block stream starts at 67";
  EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 35), "abc");
  EXPECT_EQ(bytes[35], 4) << "the date record starts at 35";
  EXPECT_EQ(bytes[39], 0xE8) << "year 2024 = 0x07E8, low byte first";
  EXPECT_EQ(bytes[40], 0x07);
  double span = 0;
  std::memcpy(&span, bytes.data() + 51, 8);
  // Compared exactly, since the span is stored as the eight bytes of the double and is not
  // rounded.
  EXPECT_EQ(span, 5.944308);

  const CFingerprintFileHeader back = Read(bytes);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetName(), "abc");
  EXPECT_EQ(back.GetNameLength(), 3);
  EXPECT_EQ(back.GetBlockLength(), 6u);
  EXPECT_EQ(back.GetDateTime(), header.GetDateTime());
  EXPECT_EQ(back.GetSpan(), 5.944308);
  EXPECT_EQ(back.GetVersion(), 0x0500);
  EXPECT_EQ(back.GetTrailer(), 0x00010001u);
  EXPECT_TRUE(back.IsMagicValid());
  EXPECT_TRUE(back.IsVersionSupported());
  EXPECT_TRUE(back.IsTrailerValid());
  EXPECT_TRUE(back.IsCodeTableValid());
  EXPECT_TRUE(back.IsNameValid());
}

TEST(FileHeaderTest, NamesUpTo260Characters) {
  CFingerprintFileHeader header;
  header.SetName(std::string(260, 'x'));
  EXPECT_EQ(Read(Serialised(header)).GetName(), std::string(260, 'x'));
  // A longer name is cut to its first 260 characters without an error.
  header.SetName(std::string(300, 'y'));
  EXPECT_EQ(header.GetNameLength(), 260);
  EXPECT_EQ(header.GetName(), std::string(260, 'y'));
}

TEST(FileHeaderTest, NameIsReadUpToAZeroByte) {
  CFingerprintFileHeader header;
  // The explicit length 5 keeps the zero byte and the letters after it, which a plain literal
  // would lose.
  header.SetName(std::string("ab\0cd", 5));
  const CFingerprintFileHeader back = Read(Serialised(header));
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetName(), "ab");
  EXPECT_EQ(back.GetNameLength(), 5);
  // Written again, it keeps its stored length, the rest as zeros.
  const std::vector<uint8_t> again = Serialised(back);
  // The length field still says 5, so five bytes are written although the name read back has only
  // two.
  ASSERT_EQ(again.size(), 64u + 5);
  EXPECT_EQ(std::string(again.begin() + 32, again.begin() + 37), std::string("ab\0\0\0", 5));
}

TEST(FileHeaderTest, RefusedHeaders) {
  CFingerprintFileHeader named;
  named.SetName("abc");
  const std::vector<uint8_t> good = Serialised(named);
  // Here `at` is an offset into the header named "abc": the magic letters are at 4 to 6, the
  // version at 12, the name length at 26, the name's length word at 28 and the trailer's at 59.
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"third letter of the magic", 6, {'G'}});
  cases.push_back({"magic length word", 0, {5}});
  cases.push_back({"version 0x0600", 12, {0x00, 0x06}});
  cases.push_back({"version 0x0200", 12, {0x00, 0x02}});
  cases.push_back({"name length 261", 26, {0x05, 0x01}});
  cases.push_back({"name length word", 28, {4}});
  cases.push_back({"trailer length word", 59, {5}});
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
    const CFingerprintFileHeader header = Read(bytes);
    EXPECT_FALSE(header.IsValid()) << c.what;
    // One bad field turns all these answers false. Changing byte 59, for example, leaves the magic
    // bytes intact, yet IsMagicValid is false because the header as a whole was refused.
    EXPECT_FALSE(header.IsMagicValid()) << c.what;
    EXPECT_FALSE(header.IsCodeTableValid()) << c.what;
    EXPECT_FALSE(header.IsNameValid()) << c.what;
  }
  // A name length over 260 is refused before anything more is read.
  std::vector<uint8_t> bytes = good;
  Put16(bytes, 26, 261);
  const CFingerprintFileHeader longName = Read(bytes);
  // The length that caused the refusal stays readable, while the name stays empty.
  EXPECT_EQ(longName.GetNameLength(), 261);
  EXPECT_EQ(longName.GetName(), "");

  // Cuts the 67 bytes at each length from 0 to 66, so the end of the data falls once inside each
  // field.
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_FALSE(Read(std::vector<uint8_t>(good.begin(), good.begin() + length)).IsValid())
        << length << " bytes";
  }
}

TEST(FileHeaderTest, OlderVersionsEndAfterTheSpan) {
  CFingerprintFileHeader header;
  header.SetName("old");
  std::vector<uint8_t> bytes = Serialised(header);
  // The trailer is its length word and its value, 4 + 4 bytes, which leaves 59 of 67.
  bytes.resize(bytes.size() - 8);  // no trailer
  for (uint16_t version : {0x0300, 0x0400}) {
    Put16(bytes, 12, version);
    const CFingerprintFileHeader old = Read(bytes);
    ASSERT_TRUE(old.IsValid()) << version;
    EXPECT_EQ(old.GetVersion(), version);
    EXPECT_EQ(old.GetName(), "old");
    // With no trailer in the bytes, the header reports the default one.
    EXPECT_EQ(old.GetTrailer(), 0x00010001u);
    EXPECT_TRUE(old.IsTrailerValid());
    EXPECT_TRUE(old.IsVersionSupported());
  }
  // Written again, a header is always version 0x0500 with its trailer.
  const CFingerprintFileHeader old = Read(bytes);
  EXPECT_EQ(Serialised(old).size(), bytes.size() + 8);
  // Byte 13 is the high byte of the version; the loop left 0x04 there in the bytes that were read.
  EXPECT_EQ(Serialised(old)[13], 0x05);

  // A version below 0x0500 needs no trailer even when the header is not valid.
  Put16(bytes, 26, 300);
  const CFingerprintFileHeader broken = Read(bytes);
  // A name length of 300 is over the limit of 260. The version is still 0x0400, but
  // IsVersionSupported also needs a valid header, whereas IsTrailerValid does not for so old a
  // version.
  EXPECT_FALSE(broken.IsValid());
  EXPECT_TRUE(broken.IsTrailerValid());
  EXPECT_FALSE(broken.IsVersionSupported());
}

}  // namespace
}  // namespace sonvik
