// The messages and records of the fingerprint server protocol, byte for byte, written to and read
// from memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "runtime/streams/memory_writer.h"
#include "server/protocol/block_identification.h"
#include "server/protocol/fingerprint_block_message.h"
#include "server/protocol/fingerprint_reply_message_with_meta_data.h"
#include "server/protocol/match_result.h"
#include "server/protocol/session_close_message.h"
#include "server/protocol/session_reply_message.h"
#include "server/protocol/session_request_body.h"
#include "server/protocol/session_request_body_v1.h"
#include "server/protocol/session_request_body_v2.h"
#include "server/protocol/session_request_header.h"
#include "server/protocol/tagged_message.h"
#include "server/protocol/update_stream_id_message.h"
#include "storage/blocks/packed_fingerprint_block.h"
#include "tests/support/loopback_socket.h"

namespace sonvik {
namespace {

// Turns pairs of hex digits parted by white space into bytes, so "01 ff" gives 1 and 255.
// std::stoul throws on a word that does not start as a hex number, which fails the test.
std::vector<uint8_t> Hex(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint8_t> bytes;
  std::string pair;
  while (in >> pair) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
  }
  return bytes;
}

// A write error is recorded as a failure here, but the bytes written so far are still returned, so
// the caller's own comparison runs too.
std::vector<uint8_t> Written(const CSerializable& record) {
  CMemoryWriter writer;
  record.Serialize(writer);
  EXPECT_TRUE(writer.IsOk());
  return {writer.GetBytes().begin(), writer.GetBytes().end()};
}

// Returns the reader's status instead of checking it, because several tests expect a failure and
// then look at what the record holds. Bytes left unread are not reported.
CommunicationStatus Read(const std::vector<uint8_t>& bytes, CSerializable& record) {
  CMemoryReader reader(bytes);
  record.Deserialize(reader);
  return reader.GetError();
}

// Takes the high half first, the way the ids are written in the tests, and swaps the two for Set,
// which wants the low half first.
CSongID Song(uint32_t high, uint32_t low) {
  CSongID id;
  id.Set(low, high);
  return id;
}

// A flag travels as a four-byte word, not as 0 or 1. These are the bytes of false; true is b2 fa
// b1 fa, as in MatchWithMetaData below.
constexpr const char* kFalseWord = "d2 ba d1 ba";

// The record is built inside write, so this happens when the test runs and not while the cases are
// being registered. The name becomes part of the test name, so it may hold only letters, digits
// and underscores and must be unique.
struct BytesCase {
  const char* name;
  std::function<std::vector<uint8_t>()> write;
  std::string expected;
};

// Test names show the case, not the bytes of the record.
void PrintTo(const BytesCase& c, std::ostream* out) {
  *out << c.name;
}

class WrittenBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(WrittenBytes, AreTheProtocolBytes) {
  const std::vector<uint8_t> got = GetParam().write();
  // Both sides are compared as hex text, so a failure prints the bytes readably.
  EXPECT_EQ(test::ToHex(got), test::ToHex(Hex(GetParam().expected)));
}

// Numbers are little-endian and 32 bits wide, and a tagged message puts its tag ahead of the body.
// A text is its length followed by its characters with no terminator: "abc" is 03 00 00 00 61 62
// 63, and an empty text is just four zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Protocol, WrittenBytes,
    ::testing::Values(
        BytesCase{"SessionClose", [] { return Written(CTaggedMessage<SessionCloseMessage>(1)); },
                  "01 00 00 00"},
        BytesCase{"UpdateStreamId",
                  [] {
                    CTaggedMessage<CUpdateStreamIdMessage> message(6);
                    message.GetBody().SetStreamId("abc");
                    return Written(message);
                  },
                  "06 00 00 00 03 00 00 00 61 62 63"},
        BytesCase{"SessionReply",
                  [] {
                    CTaggedMessage<CSessionReplyMessage> message(3);
                    // A negative status shows that the sign survives: -2 is written as fe ff ff
                    // ff.
                    message.GetBody().status = -2;
                    return Written(message);
                  },
                  "03 00 00 00 fe ff ff ff"},
        BytesCase{"DefaultRequestBody", [] { return Written(CSessionRequestBody()); },
                  std::string("00 00 00 00 04 00 00 00 03 00 00 00 05 00 00 00 01 00 00 00 "
                              "00 00 00 00 ") +
                      kFalseWord + " " + kFalseWord + " 32 00 00 00 " + kFalseWord +
                      " ff ff ff ff"},
        BytesCase{"EmptyIdentificationReply",
                  [] { return Written(CTaggedMessage<CFingerprintReplyMessageWithMetaData>(7)); },
                  "07 00 00 00 00 00 00 00"},
        BytesCase{"DefaultMatchResult", [] { return Written(CMatchResult()); },
                  std::string("00 00 00 00 00 00 80 3f ff ff ff ff ff ff ff ff ") + kFalseWord},
        BytesCase{"SongIdLowHalfFirst",
                  [] { return Written(CMatchResult(Song(1, 2), 0.0f, 1.0f)); },
                  std::string("00 00 00 00 00 00 80 3f 02 00 00 00 01 00 00 00 ") + kFalseWord},
        BytesCase{"MatchWithMetaData",
                  [] { return Written(CMatchResult(Song(0, 7), 0.5f, 2.0f, "a", "", "bc")); },
                  "00 00 00 3f 00 00 00 40 07 00 00 00 00 00 00 00 b2 fa b1 fa "
                  "01 00 00 00 61 00 00 00 00 02 00 00 00 62 63"},
        BytesCase{"FirstOlderBody",
                  [] { return Written(CSessionRequestBodyV1(1, 2, 3, "x", true)); },
                  "00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 01 00 00 00 78 b2 fa b1 fa"},
        BytesCase{"SecondOlderBody", [] { return Written(CSessionRequestBodyV2()); },
                  std::string("00 00 00 00 04 00 00 00 03 00 00 00 01 00 00 00 00 00 00 00 ") +
                      kFalseWord + " " + kFalseWord + " 32 00 00 00 " + kFalseWord}),
    [](const ::testing::TestParamInfo<BytesCase>& info) { return info.param.name; });

TEST(SessionRequest, HeaderCarriesTheGreetingAndTheBodyGrowsWithTheStreamId) {
  const CTaggedMessage<CSessionRequestHeader> header(2, "Sonvik fingerprint client 2.0", "2.0");
  const std::vector<uint8_t> bytes = Written(header);
  // 4 bytes of tag, 4 + 29 for the greeting and 4 + 3 for "2.0" make 44. The greeting's length,
  // 29, is the 1d checked below, and its characters fill bytes 8 to 36.
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(test::ToHex({bytes.data(), 8}), "02 00 00 00 1d 00 00 00");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 37), "Sonvik fingerprint client 2.0");
  EXPECT_EQ(test::ToHex({bytes.data() + 37, 7}), "03 00 00 00 32 2e 30");

  CSessionRequestBody body;
  // The fixed part is 44 bytes with an empty stream id, whose length word is already counted, so
  // five characters give 49.
  EXPECT_EQ(Written(body).size(), 44u);
  body.streamId = "abcde";
  EXPECT_EQ(Written(body).size(), 49u);

  CSessionRequestBody back;
  // The values set from here on differ from those of a default body, so a field that the read
  // skipped would show in back.
  body.bodyVersion = CSessionRequestBody::kBodyVersion;
  body.optionFlag2 = true;
  body.optionValue2 = 77;
  ASSERT_EQ(Read(Written(body), back), kCommunicationSuccess);
  EXPECT_EQ(back.bodyVersion, 65537u);
  EXPECT_EQ(back.streamId, "abcde");
  EXPECT_TRUE(back.optionFlag2);
  EXPECT_EQ(back.optionValue2, 77);
}

TEST(SessionRequest, BodyTakesTheOlderLayouts) {
  CSessionRequestBody body;
  // These two fields have no place in the first older layout. They are set beforehand to show that
  // the assignment puts them back to their defaults instead of leaving old values.
  body.optionValue2 = 9;
  body.optionFlag2 = true;
  body = CSessionRequestBodyV1(11, 12, 13, "old", true);
  // Comparing the written bytes covers the fields that are not named here, since expected starts
  // as a default body.
  EXPECT_EQ(Written(body), Written([] {
              CSessionRequestBody expected;
              expected.mode = 11;
              expected.sessionValue = 12;
              expected.blockLimit = 13;
              // The older layout has one number where the current body has two, so 13 goes to both
              // blockLimit and optionValue3.
              expected.optionValue3 = 13;
              expected.streamId = "old";
              expected.optionFlag1 = true;
              return expected;
            }()));

  CSessionRequestBodyV2 v2;
  v2.streamId = "two";
  v2.optionFlag2 = true;
  v2.optionValue1 = 60;
  v2.optionFlag3 = true;
  body = v2;
  // Mode 4, session value 3 and limit 1 are the defaults of the second older layout, seen in the
  // SecondOlderBody bytes. Its limit of 1 also fills both fields.
  EXPECT_EQ(body.mode, 4);
  EXPECT_EQ(body.sessionValue, 3);
  EXPECT_EQ(body.blockLimit, 1);
  EXPECT_EQ(body.optionValue3, 1);
  EXPECT_EQ(body.streamId, "two");
  EXPECT_FALSE(body.optionFlag1);
  EXPECT_TRUE(body.optionFlag2);
  EXPECT_EQ(body.optionValue1, 60);
  EXPECT_TRUE(body.optionFlag3);
  // The second older layout does not carry this value, so it ends at the current body's default.
  EXPECT_EQ(body.optionValue2, -1);

  EXPECT_TRUE(CSessionRequestBodyV1(1, 2, 3, "ab", false) ==
              CSessionRequestBodyV1(1, 2, 3, "ab", false));
  EXPECT_FALSE(CSessionRequestBodyV1(1, 2, 3, "ab", false) ==
               CSessionRequestBodyV1(1, 2, 3, "ac", false));
  EXPECT_FALSE(CSessionRequestBodyV1(1, 2, 3, "ab", false) ==
               CSessionRequestBodyV1(1, 2, 3, "ab", true));
}

// Results are read one after another, and one counts only when it is complete. A failure therefore
// leaves the whole results that came before it and nothing of the broken one.
TEST(IdentificationReply, ReadsEveryResultAndKeepsThoseBeforeAFailure) {
  const std::vector<CMatchResult> sent = {CMatchResult(Song(1, 2), 12.5f, 0.75f),
                                          CMatchResult(Song(3, 4), 1.0f, 0.5f, "t", "a", "s"),
                                          CMatchResult(Song(5, 6), 2.0f, 0.25f, "x", "y", "z")};
  CFingerprintReplyMessageWithMetaData reply;
  reply.results = sent;
  const std::vector<uint8_t> bytes = Written(reply);

  CFingerprintReplyMessageWithMetaData back;
  ASSERT_EQ(Read(bytes, back), kCommunicationSuccess);
  EXPECT_EQ(back.results, sent);

  // Ends inside the third result's texts.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
  // The last text takes five bytes, a length and "z". Cutting three leaves two bytes of the
  // length, so the third result is dropped although its song and scores had arrived.
  EXPECT_EQ(Read(cut, back), kCommunicationEndOfStream);
  ASSERT_EQ(back.results.size(), 2u);
  EXPECT_EQ(back.results[1], sent[1]);

  // An empty reply empties what the message held.
  EXPECT_EQ(Read(Hex("00 00 00 00"), back), kCommunicationSuccess);
  EXPECT_TRUE(back.results.empty());
}

// The limit is 65536, which is 00 00 01 00 on the wire. The status tells the two outcomes apart:
// end of stream means the count was accepted and results were awaited, malformed data means the
// count itself was refused.
TEST(IdentificationReply, ACountBeyondTheLimitIsMalformed) {
  CFingerprintReplyMessageWithMetaData back;
  // Old results are put in so that the checks can see them removed, both when the count is
  // accepted and when it is refused.
  back.results.resize(2);
  // At the limit the count is taken, and the reply waits for its results.
  EXPECT_EQ(Read(Hex("00 00 01 00"), back), kCommunicationEndOfStream);
  EXPECT_TRUE(back.results.empty());
  back.results.resize(2);
  // 65537 is one too many, and it is refused even though four more bytes follow.
  EXPECT_EQ(Read(Hex("01 00 01 00 00 00 00 00"), back), kCommunicationMalformedData);
  EXPECT_TRUE(back.results.empty());
  EXPECT_EQ(Read(Hex("ff ff ff ff"), back), kCommunicationMalformedData);
}

TEST(MatchResult, ReadsTextsOnlyWithTheFlag) {
  CMatchResult result;
  result.metaData1 = "kept";
  ASSERT_EQ(Read(Written(CMatchResult(Song(9, 8), 3.0f, 0.5f)), result), kCommunicationSuccess);
  EXPECT_EQ(result.songId.high, 9u);
  EXPECT_EQ(result.songId.low, 8u);
  // A result without the flag does not touch the texts, so what the object held before stays. A
  // caller that reuses an object must look at hasMetaData before using them.
  EXPECT_EQ(result.metaData1, "kept");

  const CMatchResult full(Song(1, 1), 4.0f, 0.5f, "artist", "title", "album");
  ASSERT_EQ(Read(Written(full), result), kCommunicationSuccess);
  EXPECT_EQ(result, full);

  // A flag word that is neither marker stops the read before any text.
  std::vector<uint8_t> bad = Written(full);
  // Byte 16 is the first of the flag word, after 4 bytes of offset, 4 of score and 8 of song id.
  bad[16] = 0x00;
  CMatchResult other;
  EXPECT_EQ(Read(bad, other), kCommunicationMalformedData);
  EXPECT_FALSE(other.hasMetaData);
  EXPECT_TRUE(other.metaData1.empty());
}

// Offset and score may differ by a small tolerance, while ids, flag and texts must match exactly.
// Because of the tolerance equality is not transitive: offsets 10.0, 10.0008 and 10.0016 match
// their neighbours, but the first does not match the last.
TEST(MatchResult, ComparesWithinToleranceAndEveryText) {
  const CMatchResult base(Song(1, 2), 10.0f, 0.5f);
  struct Case {
    const char* name;
    std::function<void(CMatchResult&)> change;
    bool equal;
  };
  const Case cases[] = {
      {"offset within 0.001", [](CMatchResult& r) { r.offset = 10.0005f; }, true},
      {"offset beyond 0.001", [](CMatchResult& r) { r.offset = 10.002f; }, false},
      {"score within 0.001", [](CMatchResult& r) { r.score = 0.5009f; }, true},
      {"score beyond 0.001", [](CMatchResult& r) { r.score = 0.502f; }, false},
      {"low half", [](CMatchResult& r) { r.songId.low = 3; }, false},
      {"high half", [](CMatchResult& r) { r.songId.high = 0; }, false},
      {"second text without the flag", [](CMatchResult& r) { r.metaData2 = "x"; }, false},
      {"flag alone", [](CMatchResult& r) { r.hasMetaData = true; }, false},
  };
  // One field is changed at a time on a fresh copy of base, so a wrong answer points to that
  // field, and != must give the opposite of ==.
  for (const Case& c : cases) {
    CMatchResult changed = base;
    c.change(changed);
    EXPECT_EQ(changed == base, c.equal) << c.name;
    EXPECT_EQ(changed != base, !c.equal) << c.name;
  }
}

TEST(MatchResult, OffsetTimeAndScoreOrder) {
  // 3725.5 s is 3600 + 2 * 60 + 5.5, that is 1:02:05.500.
  const CTimeOfDay time = CMatchResult(Song(0, 0), 3725.5f, 1.0f).GetOffsetTime();
  EXPECT_EQ(time.GetHours(), 1);
  EXPECT_EQ(time.GetMinutes(), 2);
  EXPECT_EQ(time.GetSeconds(), 5);
  EXPECT_EQ(time.GetMilliseconds(), 500);

  const CMatchResult low(Song(0, 1), 0.0f, 0.25f);
  const CMatchResult high(Song(0, 2), 5.0f, 0.75f);
  // Same score as low but another song and offset, so the checks below show that only the score
  // counts. For such a pair the strict forms are false, as std::sort requires of its comparison,
  // and the OrEqual forms are true.
  const CMatchResult same(Song(0, 3), 9.0f, 0.25f);
  EXPECT_TRUE(MatchScoreGreater(high, low));
  EXPECT_TRUE(MatchScoreLess(low, high));
  EXPECT_FALSE(MatchScoreGreater(low, same));
  EXPECT_FALSE(MatchScoreLess(low, same));
  EXPECT_TRUE(MatchScoreGreaterOrEqual(low, same));
  EXPECT_TRUE(MatchScoreLessOrEqual(low, same));
  EXPECT_FALSE(MatchScoreGreaterOrEqual(low, high));
}

// Fills the first 256 of the 512 words from a fixed start value. The unsigned arithmetic wraps by
// definition, so each call gives the same block, and a test can call it again to get the expected
// words.
CFingerprintBlockMessage SampleBlock() {
  CFingerprintBlockMessage message;
  uint32_t state = 12345;
  for (int i = 0; i < 256; ++i) {
    state = state * 1664525u + 1013904223u;
    message.words[i] = state;
  }
  message.timeStamp = CDateTime(2007, 11, 30, CTimeOfDay(23, 59, 58, 250));
  message.extraValue = 42;
  return message;
}

TEST(BlockMessage, PacksTheWordsBesideTheTimeStampAndTheExtraValue) {
  const CFingerprintBlockMessage sent = SampleBlock();
  const std::vector<uint8_t> bytes = Written(sent);
  CPackedFingerprintBlock packed;
  PackFingerprintBlock(packed, sent.words);
  // The packed part varies in length, so the record is its 4-byte count, the packed bytes, 16
  // bytes of time stamp and 4 of extra value.
  ASSERT_EQ(bytes.size(), 4 + packed.byteCount + 16 + 4);
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24,
            static_cast<int>(packed.byteCount));
  EXPECT_TRUE(std::equal(packed.data, packed.data + packed.byteCount, bytes.begin() + 4));
  // 2007-11-30 23:59:58.250: layout 4, year, month, day, milliseconds in the hour, hour; then 42.
  EXPECT_EQ(test::ToHex({bytes.data() + 4 + packed.byteCount, 20}),
            "04 00 00 00 d7 07 0b 1e aa e7 36 00 17 00 00 00 2a 00 00 00");

  CFingerprintBlockMessage back;
  ASSERT_EQ(Read(bytes, back), kCommunicationSuccess);
  EXPECT_TRUE(std::equal(sent.words, sent.words + 512, back.words));
  EXPECT_EQ(back.timeStamp, sent.timeStamp);
  EXPECT_EQ(back.extraValue, 42);

  // A block of zeros packs to 178 bytes.
  EXPECT_EQ(Written(CFingerprintBlockMessage()).size(), 4u + 178u + 16u + 4u);
}

TEST(BlockMessage, APackedCountOutOfRangeLeavesTheWords) {
  for (const char* count : {"88 13 00 00", "01 10 00 00", "ff ff ff ff"}) {  // 5000, 4097, -1
    CFingerprintBlockMessage back = SampleBlock();
    std::vector<uint8_t> bytes = Hex(count);
    // Enough bytes follow for even the count of 5000, so the refusal of 5000 and 4097 comes from
    // the range check and not from a short stream.
    bytes.resize(6000, 0);
    EXPECT_EQ(Read(bytes, back), kCommunicationMalformedData) << count;
    // The count is checked before anything is unpacked, so the words and the extra value behind
    // them keep what the message held.
    EXPECT_EQ(back.words[0], SampleBlock().words[0]) << count;
    EXPECT_EQ(back.extraValue, 42) << count;
  }
}

TEST(BlockIdentification, CopiesEveryLevel) {
  CBlockIdentificationWithMetaData source;
  source.streamId = "radio";
  source.span = 2.5;
  source.extraValue = 3;
  source.resultFlag = true;
  source.results = {CMatchResult(Song(1, 2), 1.0f, 0.5f, "a", "b", "c")};
  source.hasMetaData = true;
  source.metaData3 = "three";

  CBlockIdentificationWithMetaData copy;
  copy = source;
  // Changing the source after the assignment shows that the copy has its own results and texts.
  source.results[0].metaData1 = "changed";
  source.streamId = "other";
  EXPECT_EQ(copy.streamId, "radio");
  EXPECT_EQ(copy.span, 2.5);
  EXPECT_EQ(copy.extraValue, 3);
  EXPECT_TRUE(copy.resultFlag);
  ASSERT_EQ(copy.results.size(), 1u);
  EXPECT_EQ(copy.results[0].metaData1, "a");
  EXPECT_TRUE(copy.hasMetaData);
  EXPECT_EQ(copy.metaData3, "three");

  // Assigning an object to itself must not clear the results or texts before they are copied.
  const CBlockIdentificationWithMetaData& self = copy;
  copy = self;
  EXPECT_EQ(copy.metaData3, "three");
  EXPECT_EQ(copy.results.size(), 1u);
}

}  // namespace
}  // namespace sonvik
