/*
 * Exercises CLogClient over real loopback TCP sockets and checks the byte layout and printed form
 * of CLogRecord. The tests play the server: they accept the client's connection, then read it,
 * stall it, close it or abort it. What arrived is decoded by WireDecoder and compared with what
 * was sent, while a capture of standard output shows what the client reported or printed for want
 * of a connection. A test that needs the client to notice the server going without a send runs a
 * ProcessReactorLoop, declared before the client so that it outlives it.
 */
#include "runtime/log_sinks/remote_log_client.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/process_reactor_loop.h"
#include "tests/support/signal_storm.h"
#include "tests/support/wait_until.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// A record as the test reads it off the wire, decoded here without the library's streams.
struct WireRecord {
  std::string name;
  std::string address;
  uint32_t dateMarker = 0;
  int year = 0;
  int month = 0;
  int day = 0;
  // Minutes and seconds have no field of their own: they are counted here, and the hour stands
  // apart in `hours`. A time of 14:05:09 is hours 14 and (5 * 60 + 9) * 1000 = 309000 ms.
  uint32_t millisecondsInHour = 0;
  int32_t hours = 0;
  int32_t level = 0;
  std::string message;
};

// Walks a byte buffer from front to back, one record per Next(). It keeps a reference, so the
// buffer must outlive the decoder and stay unchanged meanwhile.
class WireDecoder {
 public:
  explicit WireDecoder(const Bytes& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ == bytes_.size(); }

  // The && chain reads the fields in wire order and stops at the first one that is cut short, so
  // the order of the calls is the format. An empty result means either a clean end or a truncated
  // record, and AtEnd() tells them apart. After a failure the position may stand in the middle of
  // a record, so decoding cannot resume.
  std::optional<WireRecord> Next() {
    WireRecord record;
    const bool complete = Text(record.name) && Text(record.address) && U32(record.dateMarker) &&
                          U16(record.year) && U8(record.month) && U8(record.day) &&
                          U32(record.millisecondsInHour) && I32(record.hours) &&
                          I32(record.level) && Text(record.message);
    return complete ? std::optional(record) : std::nullopt;
  }

 private:
  // Reads `count` bytes, lowest first: 2C 01 gives 0x2C + 0x01 * 256 = 300. On failure neither the
  // position nor `value` changes. Comparing with the bytes left, rather than adding to at_, cannot
  // overflow because at_ never passes the size. `count` must be at most 8 to keep the shift within
  // 64 bits.
  bool Take(size_t count, uint64_t& value) {
    if (bytes_.size() - at_ < count) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += count;
    return true;
  }
  bool U8(int& out) {
    uint64_t v;
    // The comma expression yields true whatever was assigned; without it a field holding 0 would
    // count as a failed read.
    return Take(1, v) && ((out = static_cast<int>(v)), true);
  }
  bool U16(int& out) {
    uint64_t v;
    // Goes through int16_t so that the top bit is a sign: FF FF reads as -1, not 65535.
    return Take(2, v) && ((out = static_cast<int16_t>(v)), true);
  }
  bool U32(uint32_t& out) {
    uint64_t v;
    return Take(4, v) && ((out = static_cast<uint32_t>(v)), true);
  }
  bool I32(int32_t& out) {
    uint32_t v;
    return U32(v) && ((out = static_cast<int32_t>(v)), true);
  }
  bool Text(std::string& out) {
    uint32_t length;
    // The length comes from the wire, so it is checked against the bytes left before any are
    // copied. A length of 0 is valid and gives an empty string.
    if (!U32(length) || bytes_.size() - at_ < length) return false;
    out.assign(bytes_.begin() + at_, bytes_.begin() + at_ + length);
    at_ += length;
    return true;
  }

  const Bytes& bytes_;
  size_t at_ = 0;
};

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(LogRecordTest, ReadsTheWireFormAndPrintsIt) {
  const Bytes wire = {3,   0,   0,    0,    's',  'v',  'c', 9,   0,   0,   0,   '<',  'a',
                      'd', 'd', 'r',  'e',  's',  's',  '>', 4,   0,   0,   0,   0xD5, 0x07,
                      3,   7,   0x08, 0xB7, 0x04, 0x00, 14,  0,   0,   0,   5,   0,    0,
                      0,   7,   0,    0,    0,    '[',  'E', ']', ' ', 'a', 'b', 'c'};
  CMemoryReader reader(wire);
  CLogRecord record;
  record.Deserialize(reader);
  ASSERT_TRUE(reader.IsOk());
  EXPECT_EQ(reader.GetRemaining(), 0u);
  EXPECT_EQ(record.GetLevel(), 5);
  EXPECT_EQ(record.ToString(), "2005-03-07 14:05:09 <address> svc: [E] abc");
}

TEST(LogClientTest, WithoutServerPrintsTheFailureAndEveryMessage) {
  const uint16_t closedPort = test::FindFreeLoopbackPort();
  // Capturing starts before the constructor, which prints the failure, and ends after the
  // destructor. The exact comparison below therefore also requires the destructor to print
  // nothing.
  testing::internal::CaptureStdout();
  {
    CLogClient client("127.0.0.1", closedPort);
    EXPECT_FALSE(client.IsConnected());
    client.Send(CLogRecord("svc", "<address>", "[E] abc", 5));
    // An empty message still prints its line end, hence the second of the two closing newlines
    // expected below.
    client.Send(CLogRecord("svc", "<address>", "", 2));
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Could not open server port 127.0.0.1:" + std::to_string(closedPort) +
                " (errno = " + std::to_string(ECONNREFUSED) + ")\n[E] abc\n\n");
}

TEST(LogClientTest, UnknownHostNameConnectsNowhere) {
  // A name that does not resolve must not fall back to this machine's listener on the port.
  test::LoopbackListener local;
  testing::internal::CaptureStdout();
  {
    // The .invalid domain is reserved and never resolves, so the lookup fails on any correctly set
    // up machine.
    CLogClient client("nosuch.invalid", local.Port());
    EXPECT_FALSE(client.IsConnected());
  }
  EXPECT_TRUE(Holds(testing::internal::GetCapturedStdout(),
                    "Could not open server port nosuch.invalid:" + std::to_string(local.Port())));
  EXPECT_FALSE(local.Accept(200ms).IsValid());
}

TEST(LogClientTest, EachSendPutsOneRecordOnTheWire) {
  test::LoopbackListener server;
  testing::internal::CaptureStdout();
  auto client = std::make_unique<CLogClient>("localhost", server.Port());
  // Accepting after the constructor works on one thread because the kernel completes the
  // connection while it waits in the listener's queue.
  test::UniqueFd connection = server.Accept();
  ASSERT_TRUE(connection.IsValid());
  ASSERT_TRUE(client->IsConnected());

  // Covers an empty message, an empty address and a message of 4 + 900 = 904 characters, whose
  // length needs more than one byte of its prefix.
  const std::vector<CLogRecord> records = {
      CLogRecord("svc", "<address>", "[E] abc", 5),
      CLogRecord("svc", "10.0.0.7", "", 2),
      CLogRecord("other", "", "[M] " + std::string(900, 'm'), 8),
  };
  for (const CLogRecord& record : records) client->Send(record);
  // Closing the client gives the server the end of stream that ReceiveUntilClosed waits for.
  // Nobody reads before this, which works because the three records come to about 1 KB and fit in
  // the socket buffers.
  client.reset();
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Holds(output, "register handler0x"));
  EXPECT_TRUE(Holds(output, "LogSender: handle_close handle = "));

  const Bytes wire = test::ReceiveUntilClosed(connection.Get());
  WireDecoder decoder(wire);
  for (const CLogRecord& sent : records) {
    const std::optional<WireRecord> got = decoder.Next();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->name, sent.GetName());
    EXPECT_EQ(got->address, sent.GetAddress());
    EXPECT_EQ(got->dateMarker, 4u);
    EXPECT_EQ(got->year, sent.GetDate().GetYear());
    EXPECT_EQ(got->month, sent.GetDate().GetMonth());
    EXPECT_EQ(got->day, sent.GetDate().GetDay());
    EXPECT_EQ(got->hours, sent.GetDate().GetTime().GetHours());
    EXPECT_EQ(got->level, sent.GetLevel());
    EXPECT_EQ(got->message, sent.GetMessage());
  }
  EXPECT_TRUE(decoder.AtEnd()) << "exactly one record per send";
}

TEST(LogClientTest, ServerClosingEndsTheConnectionAndMessagesGoToStdout) {
  test::ProcessReactorLoop loop;
  test::LoopbackListener server;
  testing::internal::CaptureStdout();
  {
    CLogClient client("127.0.0.1", server.Port());
    test::UniqueFd connection = server.Accept();
    ASSERT_TRUE(client.IsConnected());
    // TCP delivers these bytes ahead of the close, so the client has to get past unexpected input
    // before it can see the end.
    test::SendAll(connection.Get(), std::string("ignored by the client"));
    connection.Reset();
    // The loop's thread notices the close at some later moment, so the state is polled rather than
    // checked once.
    EXPECT_TRUE(test::WaitUntil([&] { return !client.IsConnected(); }));
    client.Send(CLogRecord("svc", "<address>", "[W] after the server went", 4));
  }
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Holds(output, "LogSender: Connection closed\n"));
  EXPECT_TRUE(Holds(output, "LogSender: handle_close handle = "));
  EXPECT_TRUE(Holds(output, "[W] after the server went\n"));
}

// The destructor returns whether or not a thread runs the reactor's loop, and the server sees the
// connection end.
TEST(LogClientTest, DestructorReturnsWithAndWithoutEventLoop) {
  for (const bool withLoop : {false, true}) {
    SCOPED_TRACE(withLoop ? "with a running loop" : "without a loop");
    std::optional<test::ProcessReactorLoop> loop;
    if (withLoop) loop.emplace();
    test::LoopbackListener server;
    testing::internal::CaptureStdout();
    auto client = std::make_unique<CLogClient>("127.0.0.1", server.Port());
    test::UniqueFd connection = server.Accept();
    ASSERT_TRUE(client->IsConnected());
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // The text is not needed, but the capture must end here: googletest allows one at a time, and
    // the next pass starts another.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(test::PeerClosedWithoutData(connection.Get()));
  }
}

TEST(LogClientTest, ServerGoingAwayWhileThreadsLogIsClean) {
  constexpr int kThreads = 4;
  constexpr int kRecordsEach = 300;
  test::ProcessReactorLoop loop;
  test::LoopbackListener server;
  testing::internal::CaptureStdout();
  auto client = std::make_unique<CLogClient>("127.0.0.1", server.Port());
  test::UniqueFd connection = server.Accept();
  ASSERT_TRUE(client->IsConnected());

  std::atomic<int> sent{0};
  std::vector<std::thread> loggers;
  loggers.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    loggers.emplace_back([&, t] {
      for (int i = 0; i < kRecordsEach; ++i) {
        client->Send(CLogRecord("svc", "<address>",
                                "[I] thread " + std::to_string(t) + " line " + std::to_string(i),
                                2));
        // Counts sends that returned, not records delivered; the total must reach 4 * 300 = 1200
        // even though the connection breaks on the way.
        ++sent;
      }
    });
  }
  // Let some records arrive, then the server goes away abruptly.
  test::ReceiveBytes(connection.Get(), 2000, 2000ms);
  test::AbortConnection(connection);
  // The threads use the client through a reference, so they must all have ended before it is
  // destroyed.
  for (std::thread& logger : loggers) logger.join();
  EXPECT_TRUE(test::WaitUntil([&] { return !client->IsConnected(); }));
  client.reset();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(sent.load(), kThreads * kRecordsEach);
}

// Signals at the logging thread while its sends wait for a slow server: every record arrives whole
// and in order, and the connection stands throughout. The thread logs at least kRecords records,
// and goes on until it has handled kFewestSignals signals, however late a busy machine lets them
// come.
TEST(LogClientTest, SignalsAtTheLoggingThreadLoseNoRecord) {
  constexpr int kRecords = 1500;
  constexpr int kFewestSignals = 10;
  // A bound for a storm that never reaches the thread.
  constexpr int kMostRecords = 10 * kRecords;
  constexpr size_t kMessageSize = 4000;
  constexpr size_t kReadPiece = 4096;
  constexpr auto kReadPause = 1ms;
  constexpr int kReceiveBuffer = 16 * 1024;
  constexpr auto kSignalInterval = 30ms;
  for (const test::Restart restart : {test::Restart::kYes, test::Restart::kNo}) {
    SCOPED_TRACE(test::ToText(restart));
    test::ProcessReactorLoop loop;
    test::LoopbackListener server;
    testing::internal::CaptureStdout();
    auto client = std::make_unique<CLogClient>("127.0.0.1", server.Port());
    test::UniqueFd connection = server.Accept();
    ASSERT_TRUE(connection.IsValid());
    // A small receive buffer fills quickly behind the slow reader, which pushes back on the client
    // and makes its sends wait.
    setsockopt(connection.Get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    // Depends on `i` alone, so the check can rebuild the expected text. Record 27 is "[I] record
    // 27 " padded with 'b' to 4000 characters, since 27 % 26 = 1.
    auto message = [&](int i) {
      std::string text = "[I] record " + std::to_string(i) + " ";
      text.resize(kMessageSize, static_cast<char>('a' + i % 26));
      return text;
    };
    Bytes wire;
    std::thread reader([&] {
      // Slowly, in small pieces, until the client has gone and closed the connection.
      for (;;) {
        const Bytes piece = test::ReceiveBytes(connection.Get(), kReadPiece, 10s);
        wire.insert(wire.end(), piece.begin(), piece.end());
        // A short piece means the stream ended or stayed silent for the time limit. If the total
        // is an exact multiple of the piece size, the next piece is empty and ends the loop too.
        if (piece.size() < kReadPiece) return;
        std::this_thread::sleep_for(kReadPause);
      }
    });
    bool connectedThroughout = true;
    int records = 0;
    {
      const test::SignalStorm storm(pthread_self(), restart, kSignalInterval);
      for (; records < kMostRecords &&
             (records < kRecords || test::SignalStorm::HandlerRuns() < kFewestSignals);
           ++records) {
        client->Send(CLogRecord("svc", "<address>", message(records), 2));
        connectedThroughout = connectedThroughout && client->IsConnected();
      }
      EXPECT_GE(test::SignalStorm::HandlerRuns(), kFewestSignals);
    }
    // Must come before the join: the reader stops promptly only when the connection closes.
    client.reset();
    reader.join();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(connectedThroughout);

    WireDecoder decoder(wire);
    int arrived = 0;
    for (; arrived < records; ++arrived) {
      const std::optional<WireRecord> got = decoder.Next();
      // Stops at the first missing or altered record, so `arrived` is its index. Past lost bytes
      // the decoder would be out of step and later comparisons would mean nothing.
      if (!got.has_value() || got->message != message(arrived)) break;
    }
    EXPECT_EQ(arrived, records) << "of " << wire.size() << " bytes";
    EXPECT_TRUE(decoder.AtEnd());
  }
}

// A record that cannot go out ends the connection, as the server going would: the client says it
// is not connected, and that record and what is logged after it go to the standard output. No
// reactor loop runs here, so only the failed send can tell.
TEST(LogClientTest, ARecordThatCannotBeSentEndsTheConnection) {
  test::LoopbackListener server;
  testing::internal::CaptureStdout();
  {
    CLogClient client("127.0.0.1", server.Port());
    test::UniqueFd connection = server.Accept();
    ASSERT_TRUE(client.IsConnected());
    // After a plain close the first send could still succeed; a reset connection makes it fail.
    // The pause lets the reset reach the client's socket.
    test::AbortConnection(connection);
    std::this_thread::sleep_for(50ms);
    client.Send(CLogRecord("svc", "<address>", "[E] into the void", 5));
    EXPECT_FALSE(client.IsConnected());
    client.Send(CLogRecord("svc", "<address>", "[W] after the failure", 4));
  }
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Holds(output, "LogSender: handle_close handle = "));
  // One search for both lines requires them to be adjacent, so the handle_close report may not
  // fall between them.
  EXPECT_TRUE(Holds(output, "[E] into the void\n[W] after the failure\n"));
}

}  // namespace
}  // namespace sonvik
