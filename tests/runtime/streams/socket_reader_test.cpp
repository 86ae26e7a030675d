/*
 * Checks how CSocketReader and CMemoryReader behave when the data is malformed, cut short, late or
 * missing. A loopback pair supplies the bytes: the test writes to the peer side, and the reader
 * decodes from the stream side. Each failure is judged by the error code, the count of bytes read
 * and what became of the destination variable. For malformed data, the bytes left in the socket
 * also show where the reader stopped, since the first error ends all further reading.
 */
#include "runtime/streams/socket_reader.h"

#include <ace/Time_Value.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/streams/communication_status.h"
#include "runtime/streams/memory_reader.h"
#include "tests/support/ace_loopback.h"
#include "tests/support/loopback_socket.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using test::AceLoopbackPair;
using Bytes = std::vector<uint8_t>;

// Bytes still waiting in the socket after the reader stopped: proves that it read nothing more.
Bytes Unread(ACE_SOCK_Stream& stream, size_t count) {
  // Shuts down only the sending side, so receiving still works. With MSG_DONTWAIT an empty socket
  // gives an empty result instead of blocking.
  stream.close_writer();
  Bytes bytes(count);
  const ssize_t n = ::recv(stream.get_handle(), bytes.data(), count, MSG_DONTWAIT);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

// The bytes hold one bad field and a trailing 0xEE that must stay unread; bytesConsumed marks the
// border between them.
struct MalformedCase {
  const char* name;
  Bytes bytes;
  size_t bytesConsumed;
  std::function<void(CBinaryReader&)> readAndCheck;
};

// Test names show the case, not the bytes of the record.
void PrintTo(const MalformedCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<MalformedCase> MalformedCases() {
  return {
      {"BoolWordThatIsNoMarker",
       {0x01, 0x00, 0x00, 0x00, 0xEE},
       4,
       [](CBinaryReader& r) {
         // Starts as true, so that a reader which stored false for the unknown word 1 would be
         // noticed.
         bool value = true;
         r.ReadBool(value);
         EXPECT_TRUE(value) << "destination unchanged";
       }},
      {"LengthWordOtherThanExpected",
       {0xFF, 0x07, 0x00, 0x00, 0xEE},
       4,
       [](CBinaryReader& r) {
         // The length word is 0x07FF = 2047, one less than the 2048 the caller demands. The
         // mismatch is found before any data byte is stored.
         std::vector<uint8_t> data(2048, 0x11);
         r.ReadBytes(data.data(), 2048, true);
         EXPECT_EQ(data, std::vector<uint8_t>(2048, 0x11));
       }},
      {"StringLengthOverLimit",
       {0xA1, 0x0F, 0x00, 0x00, 0xEE},
       4,
       [](CBinaryReader& r) {
         // 0x0FA1 = 4001, one above the longest text of 4000.
         std::string text = "kept";
         r.ReadString(text);
         EXPECT_EQ(text, "kept");
       }},
      {"RecordRefusesAField",
       {0x00, 0x20, 0x00, 0x00, 0xEE},
       4,
       [](CBinaryReader& r) {
         // 0x2000 = 8192 is a valid number, so the read itself succeeds. It is the caller that
         // rejects the value, and its report must stop the reader just as a decoding error does.
         int32_t count = 0;
         r.ReadInt32(count);
         EXPECT_EQ(count, 0x2000);
         r.ReportMalformedData();
       }},
  };
}

class MalformedDataTest : public ::testing::TestWithParam<MalformedCase> {};

// The first failure must last: later reads take nothing from the socket and leave the error code
// as it is.
TEST_P(MalformedDataTest, StopsTheReaderBehindTheBadField) {
  const MalformedCase& c = GetParam();
  AceLoopbackPair pair;
  ASSERT_TRUE(test::SendAll(pair.peer.Get(), c.bytes));
  CSocketReader reader(&pair.stream);
  c.readAndCheck(reader);
  EXPECT_EQ(reader.GetError(), kCommunicationMalformedData);
  EXPECT_EQ(reader.GetBytesRead(), c.bytesConsumed);

  uint8_t later = 0;
  reader.ReadUInt8(later);
  std::string text = "filled";
  reader.ReadString(text);
  EXPECT_EQ(later, 0) << "no read after the failure";
  EXPECT_EQ(text, "") << "a failed reader empties a text";
  EXPECT_EQ(reader.GetError(), kCommunicationMalformedData);
  // With five bytes sent and four consumed, exactly the 0xEE remains.
  EXPECT_EQ(Unread(pair.stream, 16), Bytes(c.bytes.begin() + c.bytesConsumed, c.bytes.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedDataTest, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The peer closes inside a field: bytes that arrived stay in a plain number, while a composite
// field keeps its old value; the byte count holds what arrived either way.
TEST(SocketReaderTest, PeerClosingInsideAFieldIsEndOfStream) {
  struct CutCase {
    Bytes sent;
    std::function<uint64_t(CBinaryReader&)> read;
    uint64_t expected;
  };
  const std::vector<CutCase> cases = {
      {{0x01, 0x02},
       [](CBinaryReader& r) {
         // Two of four bytes arrive and fill the low end: 0x01 + 0x02 * 256 = 0x0201. The upper
         // half is still zero only because the variable started at zero.
         uint32_t value = 0;
         r.ReadUInt32(value);
         return uint64_t{value};
       },
       0x0201},
      {{1, 0, 0, 0, 2, 0},
       [](CBinaryReader& r) {
         // The number travels as two words. The first is complete, the second stops after two
         // bytes, so 77 stays while the count reaches 6.
         uint64_t value = 77;
         r.ReadUInt64(value);
         return value;
       },
       77},
  };
  for (const CutCase& c : cases) {
    AceLoopbackPair pair;
    ASSERT_TRUE(test::SendAll(pair.peer.Get(), c.sent));
    // The data is already sent, so the reader gets it first and then meets the end of the stream.
    pair.peer.Reset();
    CSocketReader reader(&pair.stream);
    EXPECT_EQ(c.read(reader), c.expected);
    EXPECT_EQ(reader.GetError(), kCommunicationEndOfStream);
    EXPECT_EQ(reader.GetBytesRead(), c.sent.size());
  }
}

TEST(SocketReaderTest, SilentPeerTimesOutOnlyWhenATimeOutIsSet) {
  AceLoopbackPair pair;
  CSocketReader reader(&pair.stream);
  // 50 ms. The time-out is handed over by address and stays alive as long as the reader uses it.
  const ACE_Time_Value timeout(0, 50000);
  reader.SetTimeout(&timeout);
  uint32_t value = 5;
  reader.ReadUInt32(value);
  EXPECT_EQ(reader.GetError(), kCommunicationTimeout);
  EXPECT_EQ(reader.GetBytesRead(), 0u);

  // Without a time-out the reader waits for data that comes late, however late.
  CSocketReader patient(&pair.stream);
  std::thread late([&] {
    std::this_thread::sleep_for(200ms);
    test::SendAll(pair.peer.Get(), Bytes{0x2A, 0, 0, 0});
  });
  // A new reader is used because the first one keeps its time-out error and would not read again.
  patient.ReadUInt32(value);
  late.join();
  EXPECT_TRUE(patient.IsOk());
  EXPECT_EQ(value, 42u);
}

TEST(SocketReaderTest, PeerThatResetsGivesSocketError) {
  AceLoopbackPair pair;
  // A reset has to be told apart from an orderly close, which gives end of stream.
  test::AbortConnection(pair.peer);
  CSocketReader reader(&pair.stream);
  const ACE_Time_Value timeout(2);
  reader.SetTimeout(&timeout);
  uint8_t value = 0;
  reader.ReadUInt8(value);
  EXPECT_EQ(reader.GetError(), kCommunicationSocketError);
}

TEST(MemoryReaderTest, RunningOutOfBytesIsEndOfStream) {
  // Four bytes form the marker for true, and the last two start a number that needs four. As with
  // the socket, what arrived stays: 3.
  const Bytes bytes = {0xB2, 0xFA, 0xB1, 0xFA, 0x03, 0x00};
  CMemoryReader reader(bytes);
  bool flag = false;
  uint32_t value = 0;
  reader.ReadBool(flag);
  reader.ReadUInt32(value);
  EXPECT_TRUE(flag);
  EXPECT_EQ(reader.GetError(), kCommunicationEndOfStream);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(reader.GetRemaining(), 0u);
}

}  // namespace
}  // namespace sonvik
