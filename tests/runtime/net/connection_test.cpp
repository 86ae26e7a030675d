#include "runtime/net/connection.h"

#include <ace/SOCK_Connector.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/inet_address.h"
#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"
#include "tests/support/ace_loopback.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/socket_watchdog.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using test::AceLoopbackPair;
using test::ToHex;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// A record of a number and a text: 8 bytes plus the text on the wire.
struct Note : CSerializable {
  uint32_t number = 0;
  std::string text;

  Note() = default;
  Note(uint32_t n, std::string t) : number(n), text(std::move(t)) {}
  void Serialize(CBinaryWriter& writer) const override {
    writer.WriteUInt32(number);
    writer.WriteString(text);
  }
  void Deserialize(CBinaryReader& reader) override {
    reader.ReadUInt32(number);
    reader.ReadString(text);
  }
};

Bytes Encoded(uint32_t number, const std::string& text) {
  Bytes bytes;
  auto put32 = [&bytes](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
  };
  put32(number);
  put32(static_cast<uint32_t>(text.size()));
  for (const char ch : text) {
    bytes.push_back(static_cast<uint8_t>(ch));
  }
  return bytes;
}

// Raw bytes of a given size, sent without a length: a record as large as a test needs.
struct Blob : CSerializable {
  Bytes bytes;

  explicit Blob(size_t size = 0) : bytes(size, 0x5A) {}
  void Serialize(CBinaryWriter& writer) const override {
    writer.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  }
  void Deserialize(CBinaryReader& reader) override {
    reader.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  }
};

bool IsOpenDescriptor(ACE_HANDLE handle) {
  return ::fcntl(handle, F_GETFD) != -1;
}

TEST(ConnectionTest, SendsAndReceivesWholeRecords) {
  AceLoopbackPair pair;
  CConnection connection(pair.stream, false);
  ASSERT_EQ(connection.Send(Note(0x0A0B0C0D, "hi"), nullptr), kCommunicationSuccess);
  EXPECT_EQ(ToHex(test::ReceiveBytes(pair.peer.Get(), 10)), "0d 0c 0b 0a 02 00 00 00 68 69");

  ASSERT_TRUE(test::SendAll(pair.peer.Get(), Encoded(7, "seven")));
  Note note;
  uint32_t bytesRead = 0;
  const ACE_Time_Value timeout(2);
  EXPECT_EQ(connection.Receive(note, &timeout, &bytesRead), kCommunicationSuccess);
  EXPECT_EQ(note.number, 7u);
  EXPECT_EQ(note.text, "seven");
  EXPECT_EQ(bytesRead, 13u);
  EXPECT_TRUE(connection.IsConnected());
}

TEST(ConnectionTest, RecordTooLongToSerialiseSendsNothingEverAgain) {
  AceLoopbackPair pair;
  CConnection connection(pair.stream, false);
  EXPECT_EQ(connection.Send(Note(1, std::string(4001, 'z')), nullptr), kCommunicationStringTooLong);
  EXPECT_FALSE(connection.SendAndCheck(Note(2, "fine"), nullptr));
  EXPECT_EQ(connection.Send(Note(2, "fine"), nullptr), kCommunicationStringTooLong);
  EXPECT_FALSE(connection.IsConnected());
  pair.stream.close_writer();
  EXPECT_TRUE(test::PeerClosedWithoutData(pair.peer.Get()));
}

TEST(ConnectionTest, PeerThatClosesEndsTheReceivingSide) {
  AceLoopbackPair pair;
  CConnection connection(pair.stream, false);
  pair.peer.Reset();
  Note note;
  EXPECT_EQ(connection.Receive(note, nullptr), kCommunicationEndOfStream);
  EXPECT_FALSE(connection.IsConnected());
  uint32_t bytesRead = 99;
  EXPECT_EQ(connection.Receive(note, nullptr, &bytesRead), kCommunicationEndOfStream);
  EXPECT_EQ(bytesRead, 0u);
  EXPECT_FALSE(connection.ReceiveAndCheck(note, nullptr));
}

TEST(ConnectionTest, SilentPeerTimesOut) {
  AceLoopbackPair pair;
  CConnection connection(pair.stream, false);
  Note note;
  const ACE_Time_Value timeout(0, 50000);
  EXPECT_EQ(connection.Receive(note, &timeout), kCommunicationTimeout);
}

TEST(ConnectionTest, PeerThatResetsGivesAStatusNotASignal) {
  test::UseDefaultSigpipe();
  AceLoopbackPair pair;
  CConnection connection(pair.stream, false);
  test::AbortConnection(pair.peer);
  CommunicationStatus status = kCommunicationSuccess;
  for (int attempt = 0; attempt < 100 && status == kCommunicationSuccess; ++attempt) {
    status = connection.Send(Note(1, "x"), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, kCommunicationSocketError);
  EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL) << "the disposition is left alone";
}

TEST(ConnectionTest, SocketOwnershipDecidesWhoCloses) {
  {
    AceLoopbackPair pair;
    { CConnection connection(pair.stream, false); }
    EXPECT_TRUE(IsOpenDescriptor(pair.stream.get_handle()));
  }
  {
    AceLoopbackPair pair;
    { CConnection connection(pair.stream, true); }
    EXPECT_TRUE(test::PeerClosedWithoutData(pair.peer.Get()));
    pair.stream.set_handle(ACE_INVALID_HANDLE);
  }
  {
    // After CloseSocket the descriptor number may be handed out again at once; the destructor
    // must not close whatever now holds it.
    AceLoopbackPair pair;
    auto connection = std::make_unique<CConnection>(pair.stream, true);
    connection->CloseSocket();
    pair.stream.set_handle(ACE_INVALID_HANDLE);
    test::UniqueFd reused(::socket(AF_INET, SOCK_STREAM, 0));
    connection.reset();
    EXPECT_TRUE(IsOpenDescriptor(reused.Get()));
  }
}

TEST(ConnectionTest, PeerTextsAreDottedIPv4EvenOverIPv6) {
  test::LoopbackListener listener;
  ACE_SOCK_Stream stream;
  ACE_SOCK_Connector connector;
  // "localhost" resolves to ::ffff:127.0.0.1, so this is an IPv6 socket.
  ASSERT_EQ(connector.connect(stream, MakeInetAddress(listener.Port(), "localhost")), 0);
  test::UniqueFd peer = listener.Accept();
  CConnection connection(stream, true, true);
  EXPECT_EQ(connection.GetPeerAddress(), "127.0.0.1");
  EXPECT_EQ(connection.GetPeerPort(), listener.Port());
  EXPECT_EQ(connection.GetPeerName(), "127.0.0.1:" + std::to_string(listener.Port()));
  EXPECT_FALSE(connection.GetPeerHostName().empty());
}

TEST(ConnectionTest, UnconnectedSocketHasNoPeer) {
  ACE_SOCK_Stream stream(::socket(AF_INET, SOCK_STREAM, 0));
  CConnection connection(stream, true, true);
  EXPECT_EQ(connection.GetPeerName(), "");
  EXPECT_EQ(connection.GetPeerAddress(), "");
  EXPECT_EQ(connection.GetPeerHostName(), "");
  EXPECT_EQ(connection.GetPeerPort(), -1);
  EXPECT_FALSE(connection.IsConnected());
}

// Two senders and a receiver at once: every record arrives whole, in one piece, and the
// receiver gets what the peer sent.
TEST(ConnectionTest, ConcurrentSendersAndReceiverKeepRecordsWhole) {
  constexpr int kRecords = 200;
  const std::string textA(700, 'a');
  const std::string textB(900, 'b');
  AceLoopbackPair pair;
  CConnection connection(pair.stream, false);

  std::thread peerWriter([&] {
    for (int i = 0; i < kRecords; ++i) {
      test::SendAll(pair.peer.Get(), Encoded(static_cast<uint32_t>(i), "r"));
    }
  });
  size_t expectedBytes = kRecords * (8 + textA.size()) + kRecords * (8 + textB.size());
  Bytes wire;
  std::thread peerReader(
      [&] { wire = test::ReceiveBytes(pair.peer.Get(), expectedBytes, std::chrono::seconds(20)); });
  auto sender = [&](uint32_t id, const std::string& text) {
    for (int i = 0; i < kRecords; ++i) {
      connection.Send(Note(id, text), nullptr);
    }
  };
  std::thread senderA(sender, 1, textA);
  std::thread senderB(sender, 2, textB);
  int received = 0;
  for (int i = 0; i < kRecords; ++i) {
    Note note;
    if (connection.Receive(note, nullptr) == kCommunicationSuccess &&
        note.number == static_cast<uint32_t>(i) && note.text == "r") {
      ++received;
    }
  }
  senderA.join();
  senderB.join();
  peerWriter.join();
  peerReader.join();
  EXPECT_EQ(received, kRecords);

  ASSERT_EQ(wire.size(), expectedBytes);
  int countA = 0;
  int countB = 0;
  for (size_t at = 0; at < wire.size();) {
    const uint32_t id = wire[at];
    const std::string& text = id == 1 ? textA : textB;
    const size_t size = 8 + text.size();
    ASSERT_LE(at + size, wire.size());
    ASSERT_EQ(Bytes(wire.begin() + at, wire.begin() + at + size), Encoded(id, text)) << at;
    (id == 1 ? countA : countB)++;
    at += size;
  }
  EXPECT_EQ(countA, kRecords);
  EXPECT_EQ(countB, kRecords);
}

// The test's end of the connection, driven without blocking until `stop` is set: it reads
// everything (and says nothing) or talks without pause (and reads nothing).
void DrivePeer(int fd, bool talk, const std::atomic<bool>& stop) {
  const Bytes words = Encoded(1, "talk");
  Bytes chunk(64 * 1024);
  while (!stop) {
    const ssize_t n = talk ? ::send(fd, words.data(), words.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                           : ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      return;
    }
    if (n < 0) {
      pollfd entry{fd, static_cast<short>(talk ? POLLOUT : POLLIN), 0};
      (void)::poll(&entry, 1, 10);
    }
  }
}

struct CrossTrafficCase {
  const char* name;
  bool timedReceive;  // else a timed Send of a large record
};

void PrintTo(const CrossTrafficCase& c, std::ostream* out) {
  *out << c.name;
}

class CrossTrafficTest : public ::testing::TestWithParam<CrossTrafficCase> {};

// One thread waits with a time-out while another moves records the other way on the same
// connection: a receive on a peer that reads and says nothing, or the send of a record too large
// for the socket's buffers to a peer that talks and never reads. The other thread's timed calls
// must not take the waiting one's bound away, in any round.
TEST_P(CrossTrafficTest, EachTimedWaitEndsWithinItsOwnTimeOut) {
  constexpr int kRounds = 24;
  constexpr size_t kLargeRecord = 32u << 20;
  const ACE_Time_Value timeout(0, 300000);
  constexpr auto kBound = 3s;
  const CrossTrafficCase& c = GetParam();
  int unbounded = 0;
  for (int round = 0; round < kRounds; ++round) {
    AceLoopbackPair pair;
    CConnection connection(pair.stream, false);
    std::atomic<bool> stop{false};
    std::thread peer(DrivePeer, pair.peer.Get(), !c.timedReceive, std::cref(stop));
    std::thread other([&] {
      Note note(static_cast<uint32_t>(round), std::string(100, 'o'));
      while (!stop) {
        const CommunicationStatus status =
            c.timedReceive ? connection.Send(note, &timeout) : connection.Receive(note, &timeout);
        if (status != kCommunicationSuccess) {
          return;
        }
      }
    });
    const Blob large(c.timedReceive ? 0 : kLargeRecord);
    Note received;
    CommunicationStatus status = kCommunicationSuccess;
    const Clock::time_point start = Clock::now();
    {
      const test::SocketWatchdog watchdog(pair.stream.get_handle(), kBound + 2s);
      status = c.timedReceive ? connection.Receive(received, &timeout)
                              : connection.Send(large, &timeout);
    }
    const auto elapsed = Clock::now() - start;
    stop = true;
    other.join();
    peer.join();
    EXPECT_EQ(status, kCommunicationTimeout) << "round " << round;
    if (elapsed >= kBound) {
      ++unbounded;
    }
  }
  EXPECT_EQ(unbounded, 0) << "of " << kRounds << " rounds, the time-out did not hold";
}

INSTANTIATE_TEST_SUITE_P(Directions, CrossTrafficTest,
                         ::testing::Values(CrossTrafficCase{"ReceiveWhileSending", true},
                                           CrossTrafficCase{"SendWhileReceiving", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// CPU time of the calling thread.
std::chrono::nanoseconds ThreadCpuTime() {
  timespec now{};
  (void)::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Without a time-out a call waits for the peer as long as it takes, asleep: a receive until the
// peer talks, a large send until the peer reads.
TEST(ConnectionTest, UntimedWaitsSleepUntilThePeerActs) {
  constexpr size_t kLargeRecord = 8u << 20;
  constexpr auto kPeerDelay = 400ms;
  for (const bool receiving : {true, false}) {
    SCOPED_TRACE(receiving ? "receive" : "send");
    AceLoopbackPair pair;
    CConnection connection(pair.stream, false);
    std::thread peer([&] {
      std::this_thread::sleep_for(kPeerDelay);
      if (receiving) {
        test::SendAll(pair.peer.Get(), Encoded(9, "late"));
      } else {
        EXPECT_EQ(test::ReceiveBytes(pair.peer.Get(), kLargeRecord, 20s).size(), kLargeRecord);
      }
    });
    Note note;
    const Blob large(kLargeRecord);
    const auto cpuBefore = ThreadCpuTime();
    const CommunicationStatus status =
        receiving ? connection.Receive(note, nullptr) : connection.Send(large, nullptr);
    const auto cpu = ThreadCpuTime() - cpuBefore;
    peer.join();
    EXPECT_EQ(status, kCommunicationSuccess);
    // A call that spun instead of waiting would have burnt most of the peer's delay.
    EXPECT_LT(cpu, kPeerDelay / 2);
  }
}

TEST(CommunicationStatusTextTest, EveryStatusHasItsText) {
  const std::vector<std::pair<int, std::string>> texts = {
      {0, "Success"},           {1, "Communication timeout"}, {2, "Communication error"},
      {3, "Communication EOF"}, {4, "Serialization error"},   {5, "Deserialization error"},
      {6, "Unkown error"},      {-1, "Unkown error"},
  };
  for (const auto& [status, text] : texts) {
    EXPECT_EQ(GetCommunicationStatusText(status), text) << status;
  }
}

}  // namespace
}  // namespace sonvik
