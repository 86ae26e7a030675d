/*
 * Checks the byte format that CSocketWriter produces and how it buffers, refuses and sends. Write
 * calls only collect fields in a buffer, and Flush sends them as one message. The table test
 * compares each field with fixed bytes at the peer, then sends those bytes back through
 * CSocketReader. The other tests follow the writer's state across flushes: its error, its buffered
 * length and its capacity.
 */
#include "runtime/streams/socket_writer.h"

#include <ace/Time_Value.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/streams/communication_status.h"
#include "runtime/streams/socket_reader.h"
#include "tests/support/ace_loopback.h"
#include "tests/support/loopback_socket.h"

namespace sonvik {
namespace {

using test::AceLoopbackPair;
using test::ToHex;
using Bytes = std::vector<uint8_t>;

// Joins a hand-written length word and its text; the length is not computed here, so a wrong one
// would show in the test.
Bytes Concat(Bytes head, const std::string& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// One field kind: what the writer is asked, the bytes the peer must see, and what a reader must
// make of those bytes again.
struct FieldCase {
  // The bytes are written out by hand and serve both directions. Writer and reader are each held
  // to them, so the same mistake in both cannot cancel out.
  const char* name;
  std::function<void(CBinaryWriter&)> write;
  Bytes bytes;
  std::function<void(CBinaryReader&)> readAndCheck;
};

// Test names show the case, not the bytes of the record.
void PrintTo(const FieldCase& c, std::ostream* out) {
  *out << c.name;
}

// Exactly at the limit: 4000 = 0x0FA0 is accepted, and another test shows that 4001 is refused.
const std::string kLongestText(4000, 'x');

std::vector<FieldCase> FieldCases() {
  return {
      {"BoolTrueThenFalse",
       [](CBinaryWriter& w) {
         w.WriteBool(true);
         w.WriteBool(false);
       },
       {0xB2, 0xFA, 0xB1, 0xFA, 0xD2, 0xBA, 0xD1, 0xBA},
       [](CBinaryReader& r) {
         // Both variables start with the opposite value, so a read that stored nothing would fail
         // the check.
         bool first = false;
         bool second = true;
         r.ReadBool(first);
         r.ReadBool(second);
         EXPECT_TRUE(first);
         EXPECT_FALSE(second);
       }},
      {"UInt64HighHalfFirst",
       [](CBinaryWriter& w) { w.WriteUInt64((uint64_t{1} << 32) | 2); },
       {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00},
       [](CBinaryReader& r) {
         // The two halves go high first, but the bytes inside each half go low first. 2^32 + 2
         // therefore travels as the word 1 and then the word 2, unlike a plain little-endian
         // 64-bit number.
         uint64_t value = 0;
         r.ReadUInt64(value);
         EXPECT_EQ(value, (uint64_t{1} << 32) | 2);
       }},
      {"SmallNumbersLittleEndian",
       [](CBinaryWriter& w) {
         // Fields follow each other without padding: 1 + 2 + 4 + 4 = 11 bytes. The -2 travels in
         // two's complement as FE FF FF FF.
         w.WriteUInt8(0xAB);
         w.WriteUInt16(0x1234);
         w.WriteUInt32(0x01020304);
         w.WriteInt32(-2);
       },
       {0xAB, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF},
       [](CBinaryReader& r) {
         uint8_t u8 = 0;
         uint16_t u16 = 0;
         uint32_t u32 = 0;
         int32_t i32 = 0;
         r.ReadUInt8(u8);
         r.ReadUInt16(u16);
         r.ReadUInt32(u32);
         r.ReadInt32(i32);
         EXPECT_EQ(u8, 0xAB);
         EXPECT_EQ(u16, 0x1234);
         EXPECT_EQ(u32, 0x01020304u);
         EXPECT_EQ(i32, -2);
       }},
      {"FloatAndDoubleIeee",
       [](CBinaryWriter& w) {
         // 1.0f is 0x3F800000 and -2.5 is 0xC004000000000000, both sent lowest byte first. The
         // double is not split into swapped halves as the 64-bit integer is.
         w.WriteFloat(1.0f);
         w.WriteDouble(-2.5);
       },
       {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0},
       [](CBinaryReader& r) {
         float f = 0;
         double d = 0;
         r.ReadFloat(f);
         r.ReadDouble(d);
         EXPECT_EQ(f, 1.0f);
         EXPECT_EQ(d, -2.5);
       }},
      {"StringsWithLengthWord",
       [](CBinaryWriter& w) {
         w.WriteString("abc");
         w.WriteString("");
       },
       {0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00, 0x00, 0x00, 0x00},
       [](CBinaryReader& r) {
         // Old contents show that reading an empty text replaces the string and does not just
         // leave it alone.
         std::string first = "previous";
         std::string second = "previous";
         r.ReadString(first);
         r.ReadString(second);
         EXPECT_EQ(first, "abc");
         EXPECT_EQ(second, "");
       }},
      {"LongestString", [](CBinaryWriter& w) { w.WriteString(kLongestText); },
       Concat({0xA0, 0x0F, 0x00, 0x00}, kLongestText),
       [](CBinaryReader& r) {
         std::string text;
         r.ReadString(text);
         EXPECT_EQ(text, kLongestText);
       }},
      {"BytesWithAndWithoutLength",
       [](CBinaryWriter& w) {
         // The flag decides whether a length word goes ahead of the data. Without it the reader
         // has to know the count itself, here 2. A null pointer is accepted with length 0, and the
         // zero length word is still written.
         const uint8_t data[] = {7, 8, 9};
         w.WriteBytes(data, 3, true);
         w.WriteBytes(data, 2, false);
         w.WriteBytes(nullptr, 0, true);
       },
       {0x03, 0x00, 0x00, 0x00, 7, 8, 9, 7, 8, 0x00, 0x00, 0x00, 0x00},
       [](CBinaryReader& r) {
         uint8_t first[3] = {};
         uint8_t second[2] = {};
         r.ReadBytes(first, 3, true);
         r.ReadBytes(second, 2, false);
         r.ReadBytes(nullptr, 0, true);
         EXPECT_EQ(Bytes(first, first + 3), (Bytes{7, 8, 9}));
         EXPECT_EQ(Bytes(second, second + 2), (Bytes{7, 8}));
       }},
  };
}

class SocketStreamsTest : public ::testing::TestWithParam<FieldCase> {
 protected:
  // A missing MSG_NOSIGNAL must end the test program, not pass unnoticed.
  void SetUp() override { test::UseDefaultSigpipe(); }
};

// Runs each field in both directions over one connection, first from writer to peer, then from
// peer to reader.
TEST_P(SocketStreamsTest, FieldsTravelAsTheirBytesAndReadBack) {
  const FieldCase& field = GetParam();
  AceLoopbackPair pair;

  CSocketWriter writer(&pair.stream);
  field.write(writer);
  ASSERT_EQ(writer.Flush(nullptr), kCommunicationSuccess);
  // A successful flush empties the buffer, so the next message starts from zero.
  EXPECT_EQ(writer.GetLength(), 0u);
  // Ends only the sending direction, which lets the peer's receive loop finish while the stream
  // can still read the reply below.
  pair.stream.close_writer();
  const Bytes sent = test::ReceiveUntilClosed(pair.peer.Get());
  EXPECT_EQ(ToHex(sent), ToHex(field.bytes));

  ASSERT_TRUE(test::SendAll(pair.peer.Get(), field.bytes));
  CSocketReader reader(&pair.stream);
  field.readAndCheck(reader);
  EXPECT_TRUE(reader.IsOk());
  // The count covers length words as well as data, so nothing was skipped or left over.
  EXPECT_EQ(reader.GetBytesRead(), field.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, SocketStreamsTest, ::testing::ValuesIn(FieldCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SocketWriterTest, NewWriterFlushesNothing) {
  AceLoopbackPair pair;
  CSocketWriter writer(&pair.stream);
  // With nothing buffered, Flush succeeds without sending, and the peer sees only the close.
  EXPECT_EQ(writer.Flush(nullptr), kCommunicationSuccess);
  pair.stream.close_writer();
  EXPECT_TRUE(test::PeerClosedWithoutData(pair.peer.Get()));
}

// A refused text leaves no trace in the buffer, not even its length word. The 9 is a valid field,
// but it is dropped too, because a message with a gap would be misread by the peer.
TEST(SocketWriterTest, OverlongTextRefusesItselfAndEverythingAfter) {
  AceLoopbackPair pair;
  CSocketWriter writer(&pair.stream);
  writer.WriteUInt32(7);
  writer.WriteString(std::string(4001, 'y'));
  EXPECT_EQ(writer.GetError(), kCommunicationStringTooLong);
  writer.WriteUInt32(9);
  EXPECT_EQ(ToHex(writer.GetBytes()), "07 00 00 00");

  // The half-written message stays unsent, and the failure stays.
  EXPECT_EQ(writer.Flush(nullptr), kCommunicationStringTooLong);
  EXPECT_EQ(writer.Flush(nullptr), kCommunicationStringTooLong);
  pair.stream.close_writer();
  EXPECT_TRUE(test::PeerClosedWithoutData(pair.peer.Get()));
}

TEST(SocketWriterTest, EmptyFlushClearsARefusal) {
  AceLoopbackPair pair;
  CSocketWriter writer(&pair.stream);
  // Unlike the test above, nothing was buffered before the refusal. There is no half-written
  // message to hold back, so Flush reports success and the writer accepts fields again.
  writer.WriteString(std::string(5000, 'y'));
  ASSERT_EQ(writer.GetError(), kCommunicationStringTooLong);
  EXPECT_EQ(writer.Flush(nullptr), kCommunicationSuccess);
  writer.WriteUInt16(0x0102);
  EXPECT_EQ(writer.Flush(nullptr), kCommunicationSuccess);
  pair.stream.close_writer();
  EXPECT_EQ(ToHex(test::ReceiveUntilClosed(pair.peer.Get())), "02 01");
}

TEST(SocketWriterTest, BufferGrowsByTheFieldPlusReserveAndIsKept) {
  AceLoopbackPair pair;
  CSocketWriter writer(&pair.stream);
  EXPECT_EQ(writer.GetCapacity(), 1024u);
  const Bytes payload(5000, 0x5A);
  writer.WriteBytes(payload.data(), 5000, true);
  // The buffer grew by 6024 bytes, the 5000 of the payload and 1024 more. The length word fitted
  // into the first 1024 and added nothing.
  EXPECT_EQ(writer.GetCapacity(), 7048u);
  EXPECT_EQ(writer.GetLength(), 5004u);

  ASSERT_EQ(writer.Flush(nullptr), kCommunicationSuccess);
  // Sending empties the buffer but does not shrink it, so later messages of this size need no new
  // allocation.
  EXPECT_EQ(writer.GetCapacity(), 7048u);
  const Bytes received = test::ReceiveBytes(pair.peer.Get(), 5004);
  ASSERT_EQ(received.size(), 5004u);
  // 5000 = 0x1388, lowest byte first.
  EXPECT_EQ(ToHex({received.data(), 4}), "88 13 00 00");
  EXPECT_EQ(Bytes(received.begin() + 4, received.end()), payload);
}

TEST(SocketWriterTest, PeerThatResetsGivesSocketErrorNotASignal) {
  // Under the default action SIGPIPE ends the process, so a send that raised it could not go
  // unnoticed.
  test::UseDefaultSigpipe();
  AceLoopbackPair pair;
  test::AbortConnection(pair.peer);
  CSocketWriter writer(&pair.stream);
  // The first send may still land in the socket buffer before the reset is seen.
  for (int attempt = 0; attempt < 100 && writer.IsOk(); ++attempt) {
    // Each round sends one small message until the reset is reported. At 100 rounds of 10 ms the
    // loop gives up after about a second.
    writer.WriteUInt32(1);
    writer.Flush(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(writer.GetError(), kCommunicationSocketError);
  // Rounds that succeeded emptied the buffer, so only the four bytes of the failed one are left.
  EXPECT_EQ(writer.GetLength(), 4u) << "the failed message stays buffered";
}

TEST(SocketWriterTest, PeerThatDoesNotReadTimesOut) {
  AceLoopbackPair pair;
  CSocketWriter writer(&pair.stream);
  // Far more than the loopback socket buffers of both ends hold.
  const Bytes big(32 << 20, 0);
  // Written without a length word, so the buffered length equals the 33554432 payload bytes
  // exactly.
  writer.WriteBytes(big.data(), static_cast<uint32_t>(big.size()), false);
  const ACE_Time_Value timeout(0, 100000);
  EXPECT_EQ(writer.Flush(&timeout), kCommunicationTimeout);
  // Part of the data is already in the socket buffers by now, yet the length still counts the
  // whole message. It does not tell how much was sent.
  EXPECT_EQ(writer.GetLength(), big.size());
}

}  // namespace
}  // namespace sonvik
