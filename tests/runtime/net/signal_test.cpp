// Waits on connections while a signal handler runs again and again in the waiting thread: every
// wait goes on after the handler returns, a timed one for the time that is left, whether the
// handler was installed with SA_RESTART or not.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/connection.h"
#include "runtime/net/socket_connector.h"
#include "runtime/net/tcp_connect.h"
#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"
#include "runtime/streams/socket_transfer.h"
#include "tests/support/ace_loopback.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/signal_storm.h"
#include "tests/support/socket_watchdog.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using test::Restart;
using test::SignalStorm;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Signals come this often, or later on a busy machine: the peers below pace themselves on what the
// waiting thread went through, not on the clock. Before each piece that it sends or reads, a peer
// waits until the handler has run kSignalsPerPause more times; so the call under test sits through
// kSignalsPerPause signals in each of its waits, however late they come, and a wait that gives up
// after a signal fails it.
constexpr auto kSignalInterval = 5ms;
constexpr int kSignalsPerPause = 5;
constexpr int kPieces = 4;
constexpr int kFewestSignals = kPieces * kSignalsPerPause;
// Generous: a timed wait here is never meant to expire.
const ACE_Time_Value kLongTimeout(10);
// Small socket buffers, so that a large record waits for the peer many times.
constexpr int kSmallBuffer = 32 * 1024;
constexpr size_t kLargeRecord = 2u << 20;

// Bytes that differ from place to place, so that a lost or repeated piece shows.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 31 + i / 251) & 0xFF);
  return bytes;
}

// A record of raw bytes without a length; the reader must know the size.
struct Blob : CSerializable {
  Bytes bytes;
  explicit Blob(Bytes b) : bytes(std::move(b)) {}
  void Serialize(CBinaryWriter& writer) const override {
    writer.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  }
  void Deserialize(CBinaryReader& reader) override {
    reader.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  }
};

void ShrinkBuffers(int sender, int receiver) {
  setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &kSmallBuffer, sizeof kSmallBuffer);
  setsockopt(receiver, SOL_SOCKET, SO_RCVBUF, &kSmallBuffer, sizeof kSmallBuffer);
}

struct SignalCase {
  const char* name;
  Restart restart;
  bool timed;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalledWaitTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  const ACE_Time_Value* Timeout() const { return GetParam().timed ? &kLongTimeout : nullptr; }
};

TEST_P(SignalledWaitTest, ConnectionReceivesWholeRecords) {
  test::AceLoopbackPair pair;
  CConnection connection(pair.stream, false);
  const Bytes sent = Pattern(kPieces * 1000);
  bool paced = true;
  std::thread peer([&] {
    for (int piece = 0; piece < kPieces && paced; ++piece) {
      paced = SignalStorm::AwaitHandlerRuns(kSignalsPerPause);
      if (paced) test::SendAll(pair.peer.Get(), std::span(sent).subspan(piece * 1000, 1000));
    }
  });
  Blob received(Bytes(sent.size(), 0));
  CommunicationStatus status = kCommunicationSocketError;
  {
    const SignalStorm storm(pthread_self(), GetParam().restart, kSignalInterval);
    const test::SocketWatchdog watchdog(pair.peer.Get(), 20s);
    status = connection.Receive(received, Timeout());
  }
  peer.join();
  EXPECT_TRUE(paced) << "the call returned, or the signals stopped, before the last piece";
  EXPECT_GE(SignalStorm::HandlerRuns(), kFewestSignals);
  EXPECT_EQ(status, kCommunicationSuccess) << GetCommunicationStatusText(status);
  EXPECT_TRUE(received.bytes == sent) << "the bytes arrived out of step";
  EXPECT_TRUE(connection.IsConnected());
}

TEST_P(SignalledWaitTest, ConnectionSendsWholeRecords) {
  test::AceLoopbackPair pair;
  ShrinkBuffers(pair.stream.get_handle(), pair.peer.Get());
  CConnection connection(pair.stream, false);
  const Blob record(Pattern(kLargeRecord));
  Bytes arrived;
  bool paced = true;
  std::thread peer([&] {
    const size_t piece = kLargeRecord / kPieces;
    for (int i = 0; i < kPieces; ++i) {
      paced = paced && SignalStorm::AwaitHandlerRuns(kSignalsPerPause);
      const Bytes got = test::ReceiveBytes(pair.peer.Get(), piece, 5s);
      arrived.insert(arrived.end(), got.begin(), got.end());
      if (got.size() < piece) return;
    }
  });
  CommunicationStatus status = kCommunicationSocketError;
  {
    const SignalStorm storm(pthread_self(), GetParam().restart, kSignalInterval);
    const test::SocketWatchdog watchdog(pair.peer.Get(), 20s);
    status = connection.Send(record, Timeout());
  }
  peer.join();
  EXPECT_TRUE(paced) << "the call returned, or the signals stopped, before the last piece";
  EXPECT_GE(SignalStorm::HandlerRuns(), kFewestSignals);
  EXPECT_EQ(status, kCommunicationSuccess) << GetCommunicationStatusText(status);
  ASSERT_EQ(arrived.size(), kLargeRecord);
  EXPECT_TRUE(arrived == record.bytes) << "the bytes arrived out of step";
}

// The SOCKS 4 exchange, and the SOCKS 5 one with user name and password, each reply late.
TEST_P(SignalledWaitTest, SocksHandshakesComplete) {
  const Bytes port = {0x1F, 0x90};
  const Bytes address = {0x7F, 0x00, 0x00, 0x01};
  const Bytes marker = {'O', 'K'};
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Handshake {
    int version;
    std::vector<test::ScriptStep> script;
  };
  // The proxy replies to each request once the client has sat through its share of
  // kFewestSignals: all of them for SOCKS 4's one request, a third for each of SOCKS 5's three.
  const auto pace = [](int replies) {
    return [replies] {
      return SignalStorm::AwaitHandlerRuns((kFewestSignals + replies - 1) / replies);
    };
  };
  const std::vector<Handshake> handshakes = {
      {CSocksSettings::kSocks4,
       {{join({{0x04, 0x01}, port, address, {'b', 'o', 'b', 0x00}}),
         {0x00, 0x5A, 1, 2, 3, 4, 5, 6},
         0ms,
         pace(1)}}},
      {CSocksSettings::kSocks5,
       {{{0x05, 0x01, 0x02}, {0x05, 0x02}, 0ms, pace(3)},
        {{0x01, 0x03, 'b', 'o', 'b', 0x02, 'p', 'w'}, {0x01, 0x00}, 0ms, pace(3)},
        {join({{0x05, 0x01, 0x00, 0x01}, address, port}),
         {0x05, 0x00, 0x00, 0x01, 10, 0, 0, 1, 0x04, 0xD2},
         0ms,
         pace(3)}}},
  };
  for (const Handshake& handshake : handshakes) {
    SCOPED_TRACE("SOCKS " + std::to_string(handshake.version));
    test::ScriptedPeer proxy(handshake.script, test::ScriptedPeer::Ending::kStayOpen, marker);
    CSocksSettings settings;
    settings.socksVersion = handshake.version;
    settings.proxyHost = "127.0.0.1";
    settings.proxyPort = proxy.Port();
    settings.userId = "bob";
    settings.password = "pw";
    CSocketConnector connector(settings);
    ACE_SOCK_Stream stream;
    int result = CSocketConnector::kFailed;
    {
      const SignalStorm storm(pthread_self(), GetParam().restart, kSignalInterval);
      result = connector.connect(stream, ACE_INET_Addr(8080, "127.0.0.1"), Timeout());
    }
    EXPECT_GE(SignalStorm::HandlerRuns(), kFewestSignals);
    EXPECT_EQ(result, CSocketConnector::kConnected) << connector.GetLastErrorText();
    Bytes next(marker.size());
    EXPECT_EQ(ReceiveExactly(&stream, next.data(), next.size(), &kLongTimeout, nullptr), 2);
    EXPECT_EQ(next, marker);
    stream.close();
  }
}

// A listener whose short queue is full answers no further attempt until it accepts, which it does
// once the attempt under test has sat through kFewestSignals signals; that attempt then gets in
// with the next retry of its first segment, about a second later.
TEST_P(SignalledWaitTest, ConnectWaitsForABusyListener) {
  test::LoopbackListener busy(0);
  std::vector<test::UniqueFd> queued = test::FillAcceptQueue(busy.Port());
  bool paced = false;
  std::thread server([&] {
    paced = SignalStorm::AwaitHandlerRuns(kFewestSignals);
    // The queued attempts give up, so that the next retry is the one under test; it is accepted
    // after what is left in the queue.
    queued.clear();
    for (int accepted = 0; accepted < 8 && busy.Accept(3s).IsValid(); ++accepted) {
    }
  });
  ACE_SOCK_Stream stream;
  int result = kTcpConnectFailed;
  {
    const SignalStorm storm(pthread_self(), GetParam().restart, kSignalInterval);
    result = ConnectTcp(stream, ACE_INET_Addr(busy.Port(), "127.0.0.1"), Timeout());
  }
  EXPECT_EQ(result, kTcpConnected) << std::strerror(errno);
  stream.close();
  server.join();
  EXPECT_TRUE(paced) << "the call returned, or the signals stopped, before the listener accepted";
}

INSTANTIATE_TEST_SUITE_P(Handlers, SignalledWaitTest,
                         ::testing::Values(SignalCase{"RestartUntimed", Restart::kYes, false},
                                           SignalCase{"RestartTimed", Restart::kYes, true},
                                           SignalCase{"NoRestartUntimed", Restart::kNo, false},
                                           SignalCase{"NoRestartTimed", Restart::kNo, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A timed wait that signals keep interrupting still ends when its time-out has passed, neither
// earlier nor (by starting again in full after each handler) never.
TEST(SignalledTimeOutTest, ExpiresAfterTheTimeOutAndNoLater) {
  const ACE_Time_Value timeout(0, 400000);
  constexpr auto kTimeout = 400ms;
  constexpr auto kMargin = 2s;
  for (const Restart restart : {Restart::kYes, Restart::kNo}) {
    for (const bool receiving : {true, false}) {
      SCOPED_TRACE(std::string(test::ToText(restart)) + (receiving ? ", receive" : ", send"));
      test::AceLoopbackPair pair;
      ShrinkBuffers(pair.stream.get_handle(), pair.peer.Get());
      CConnection connection(pair.stream, false);
      Blob record(Bytes(receiving ? 16 : kLargeRecord, 0));
      CommunicationStatus status = kCommunicationSuccess;
      const Clock::time_point start = Clock::now();
      {
        const SignalStorm storm(pthread_self(), restart, kSignalInterval);
        const test::SocketWatchdog watchdog(pair.peer.Get(), kTimeout + 2 * kMargin);
        status =
            receiving ? connection.Receive(record, &timeout) : connection.Send(record, &timeout);
      }
      const auto elapsed = Clock::now() - start;
      EXPECT_EQ(status, kCommunicationTimeout) << GetCommunicationStatusText(status);
      EXPECT_GE(elapsed, kTimeout);
      EXPECT_LT(elapsed, kTimeout + kMargin);
    }
  }
}

}  // namespace
}  // namespace sonvik
