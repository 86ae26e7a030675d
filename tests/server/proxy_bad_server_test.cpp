// Servers that misbehave, one after the other against one proxy: each gives Connect's stated
// result or exactly one connection loss, and the proxy connects again at the next case.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/proxy_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using ProxyTest = test::ProxyTest;
using test::ServerSide;
using test::WireBuilder;

const test::WireMatch kMatch = {2.0f, 0.5f, 1u, 2u, true, "a", "", "bc"};

struct HandshakeCase {
  std::string name;
  /// Plays the server once the connection is accepted; null for a port where nothing listens.
  std::function<void(ServerSide&)> play;
  int expected;
  std::string logText;
  int timeoutSeconds = 5;
  std::string streamId = "stream-A";
};

std::vector<HandshakeCase> HandshakeCases() {
  const auto afterRequest = [](const std::vector<uint8_t>& bytes, bool close) {
    return [bytes, close](ServerSide& peer) {
      if (!peer.ReadSessionRequest()) return;
      if (!bytes.empty()) peer.Send(bytes);
      if (close)
        peer.Close();
      else
        peer.ClientClosed(10s);
    };
  };
  std::vector<HandshakeCase> cases = {
      {"refused", nullptr, 1, "Could not connect to 127.0.0.1"},
      // Without a time-out the lines print -1 for it.
      {"closes after the request", afterRequest({}, true), 9,
       "ReceiveSessionReply for stream ID 'stream-A' with timeout -1 s) failed: Error "
       "Communication EOF ",
       0},
      {"silent until the time-out", afterRequest({}, false), 9, "Error Communication timeout", 1},
      {"reset after the request",
       [](ServerSide& peer) {
         if (peer.ReadSessionRequest()) peer.Reset();
       },
       9, "ReceiveSessionReply"},
      {"unknown tag", afterRequest(WireBuilder().U32(5).I32(0).Bytes(), false), 9,
       "unrecognized tag 0x5"},
      {"identification before the session reply",
       afterRequest(test::IdentificationReplyBytes({}), false), 9, "unrecognized tag 0x7"},
      {"status 3 refuses", afterRequest(test::SessionReplyBytes(3), false), 4, "Starting session"},
      {"status 8 refuses", afterRequest(test::SessionReplyBytes(8), false), 9, "Starting session"},
      {"status 9 accepts", afterRequest(test::SessionReplyBytes(9), false), 0, "StartSession"},
      {"status -1 accepts", afterRequest(test::SessionReplyBytes(-1), false), 0, "StartSession"},
      // The header goes out, the body cannot be written and nothing of it is sent. (The log line
      // with the statuses is cut after the long stream id.)
      {"stream id over 4000 bytes",
       [](ServerSide& peer) {
         EXPECT_EQ(peer.ReadRaw(44).size(), 44u);
         EXPECT_TRUE(peer.ClientClosed(10s));
       },
       9, "StartSession (SendSessionRequest Header/Body for stream ID 'ssss", 5,
       std::string(4001, 's')},
  };
  const std::vector<uint8_t> reply = test::SessionReplyBytes(0);
  for (size_t cut = 1; cut < reply.size(); ++cut) {
    cases.push_back({"session reply cut after " + std::to_string(cut) + " bytes",
                     afterRequest({reply.begin(), reply.begin() + static_cast<long>(cut)}, true), 9,
                     "Error Communication error "});
  }
  return cases;
}

TEST_F(ProxyTest, BadHandshakesGiveTheirResultsAndTheProxyConnectsAgain) {
  auto proxy = MakeProxy();
  for (const HandshakeCase& c : HandshakeCases()) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    proxy->SetStreamId(c.streamId);
    test::LoopbackListener listener;
    std::jthread server;
    if (c.play) {
      server = std::jthread([&] {
        ServerSide peer(listener.Accept(), 10s);
        if (peer.IsValid()) c.play(peer);
      });
    } else {
      listener.Close();
    }
    EXPECT_EQ(proxy->Connect(test::ServerAt(listener.Port(), c.timeoutSeconds)), c.expected);
    EXPECT_TRUE(log.Contains(c.logText)) << c.logText;
    EXPECT_EQ(proxy->IsConnected(), c.expected == 0);
    EXPECT_EQ(proxy->IsSendThreadRunning(), c.expected == 0);
    proxy->DisConnect();
  }
  EXPECT_EQ(callback_.Losses(), 0);
  EXPECT_TRUE(callback_.Replies().empty());

  // And a good server afterwards.
  test::LoopbackListener listener;
  std::jthread server([&] {
    ServerSide peer(listener.Accept());
    if (test::AcceptSession(peer)) peer.ClientClosed();
  });
  EXPECT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
}

TEST_F(ProxyTest, APortBeyondSixteenBitsConnectsNowhere) {
  auto proxy = MakeProxy();
  test::LogCapture log;
  test::LoopbackListener listener;
  // Cut to the 16 bits of TCP, this port would be the listener's.
  CServerConnectParams where = test::ServerAt(listener.Port());
  where.port += 65536;
  EXPECT_EQ(proxy->Connect(where), CFingerprintServerProxy::kNoConnection);
  EXPECT_FALSE(listener.Accept(200ms).IsValid());
  EXPECT_TRUE(log.Contains("Could not connect to 127.0.0.1:" + std::to_string(where.port)));
}

struct SessionCase {
  std::string name;
  std::vector<uint8_t> bytes;  // sent after the session reply
  enum Ending { kClose, kReset, kSilent } ending;
  std::string logText;  // empty: no error line at all
  int timeoutSeconds = 5;
};

std::vector<SessionCase> SessionCases() {
  const auto result = [](uint32_t boolWord) {
    return WireBuilder().U32(7).U32(1).F32(1.0f).F32(1.0f).U32(1).U32(0).U32(boolWord);
  };
  std::vector<SessionCase> cases = {
      {"closes between messages", {}, SessionCase::kClose, ""},
      {"resets", {}, SessionCase::kReset, "Error Communication error"},
      {"silent inside a tag until the time-out",
       {7, 0},
       SessionCase::kSilent,
       "with timeout 1 s failed: Error Communication timeout",
       1},
      {"a second session reply", test::SessionReplyBytes(0), SessionCase::kSilent,
       "Error Deserialization error"},
      {"an unknown tag", WireBuilder().U32(0x55).U32(0).Bytes(), SessionCase::kSilent,
       "unrecognized tag 0x55"},
      {"a bad Bool", result(0x01020304u).Bytes(), SessionCase::kSilent,
       "Error Deserialization error"},
      {"an oversized text",
       result(0xFAB1FAB2u).U32(4001).Raw(std::vector<uint8_t>(64, 'x')).Bytes(),
       SessionCase::kSilent, "Error Deserialization error"},
      {"an oversized count",
       WireBuilder().U32(7).U32(65537).Raw(test::IdentificationReplyBytes({kMatch})).Bytes(),
       SessionCase::kSilent, "Error Deserialization error"},
  };
  const std::vector<uint8_t> reply = test::IdentificationReplyBytes({kMatch});
  for (size_t cut = 1; cut < reply.size(); ++cut) {
    cases.push_back({"reply cut after " + std::to_string(cut) + " bytes",
                     {reply.begin(), reply.begin() + static_cast<long>(cut)},
                     SessionCase::kClose,
                     "Error Communication error "});
  }
  return cases;
}

TEST_F(ProxyTest, BadRepliesGiveExactlyOneLossAndTheProxyConnectsAgain) {
  auto proxy = MakeProxy();
  for (const SessionCase& c : SessionCases()) {
    SCOPED_TRACE(c.name);
    callback_.Reset();
    test::LogCapture log;
    test::LoopbackListener listener;
    std::jthread server([&] {
      ServerSide peer(listener.Accept(), 10s);
      if (!test::AcceptSession(peer)) return;
      if (!c.bytes.empty()) peer.Send(c.bytes);
      switch (c.ending) {
        case SessionCase::kClose:
          peer.Close();
          break;
        case SessionCase::kReset:
          peer.Reset();
          break;
        case SessionCase::kSilent:
          peer.ClientClosed(10s);
          break;
      }
    });
    ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port(), c.timeoutSeconds)), 0);
    ASSERT_TRUE(callback_.WaitForLosses(1));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(callback_.Losses(), 1);
    EXPECT_TRUE(callback_.Replies().empty());
    if (c.logText.empty()) {
      EXPECT_FALSE(log.Contains("CReplyHandler::handle_input(..) for stream ID"));
    } else {
      EXPECT_TRUE(log.Contains(c.logText)) << c.logText;
    }
    // Blocks after the loss are refused once the send thread has met the broken connection.
    proxy->DisConnect();
    EXPECT_EQ(callback_.Losses(), 1);
  }

  // And a good server afterwards.
  callback_.Reset();
  test::LoopbackListener listener;
  std::jthread server([&] {
    ServerSide peer(listener.Accept());
    if (test::AcceptSession(peer)) {
      peer.Send(test::IdentificationReplyBytes({kMatch}));
      peer.ClientClosed();
    }
  });
  ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
  ASSERT_TRUE(callback_.WaitForReplies(1));
  EXPECT_EQ(callback_.Replies()[0].results.size(), 1u);
  EXPECT_EQ(callback_.Losses(), 0);
}

TEST_F(ProxyTest, AfterTheServerGoesSendingStopsAndQueuedBlocksAreDiscarded) {
  auto proxy = MakeProxy();
  test::LogCapture log;
  test::LoopbackListener listener;
  std::jthread server([&] {
    ServerSide peer(listener.Accept());
    if (test::AcceptSession(peer)) peer.Reset();
  });
  ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
  ASSERT_TRUE(callback_.WaitForLosses(1));
  server.join();
  // Sends fail once the reset has arrived; from then on nothing is taken.
  bool refused = false;
  for (int i = 0; i < 1000 && !refused; ++i) {
    refused = !proxy->SendFingerprintBlock(test::NumberedBlock(i, "stream-A"));
    if (!refused) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(refused);
  EXPECT_FALSE(proxy->IsSendThreadRunning());
  EXPECT_TRUE(proxy->IsConnected());
  EXPECT_TRUE(
      log.Contains("CFingerprintServerProxy::SendThread::svc()> for stream ID 'stream-A' "
                   "Communication Error (Timeout = 5, Error = "));
  proxy->DisConnect();
  EXPECT_FALSE(proxy->SendFingerprintBlock(test::NumberedBlock(0, "stream-A")));
  EXPECT_EQ(callback_.Losses(), 1);
}

// Bytes that have reached the client's end and that nobody there has read yet.
int UnreadAt(int clientFd) {
  int unread = -1;
  return ::ioctl(clientFd, FIONREAD, &unread) == 0 ? unread : -1;
}

// Waits until `count` stops growing while it is below `total`: the one who counts is held back.
bool HeldBack(const std::atomic<int>& count, int total) {
  constexpr auto kStill = 200ms;
  return test::WaitUntil(
      [&] {
        const int before = count.load();
        std::this_thread::sleep_for(kStill);
        return before < total && count.load() == before;
      },
      10s);
}

// The server stalls inside a reply (one byte of a tag, later a second, never the rest) while the
// send thread and the reply handler use the socket at the same time. The steps put each thread
// where a shared blocking flag would hurt: the first byte reaches the reply handler while the
// send thread waits, in the middle of a block, for room; the send thread then finishes and goes
// idle; the second byte makes the reply handler read again at once. The reply handler's wait is
// bounded by the time-out all the same, so the callback learns of the loss once and DisConnect
// returns, in every round.
TEST_F(ProxyTest, AServerThatStallsInsideAReplyWhileBlocksAreSentIsLostWithinTheTimeOut) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 4;
  // Long enough that the send thread, waiting for room, never times out while the server reads.
  constexpr int kTimeoutSeconds = 3;
  // Far more than the shrunk buffers and the queue hold together.
  constexpr int kBlocks = 400;
  constexpr auto kBound = std::chrono::seconds(kTimeoutSeconds + 4);
  // A client whose time-out did not hold is let go by the server after this long.
  constexpr auto kRelease = kBound + 4s;
  auto proxy = MakeProxy();
  int late = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    callback_.Reset();
    test::LoopbackListener listener;
    std::atomic<int> queued{0};
    std::atomic<bool> stalled{false};
    std::atomic<bool> release{false};
    std::jthread server([&] {
      ServerSide peer(listener.Accept(), 10s);
      if (!peer.IsValid()) return;
      const int client = test::ClientEndOf(peer.Fd());
      ASSERT_TRUE(test::ShrinkSocketBuffers(peer.Fd()));
      if (!test::AcceptSession(peer)) return;
      // Nothing is read until the buffers and the queue are full and the feeder waits.
      ASSERT_TRUE(HeldBack(queued, kBlocks));
      ASSERT_TRUE(peer.Send({7}));
      ASSERT_TRUE(test::WaitUntil([&] { return UnreadAt(client) == 0; }));
      for (int i = 0; i < kBlocks; ++i) {
        const std::optional<test::WireMessage> message = peer.ReadMessage();
        ASSERT_TRUE(message.has_value()) << peer.Error();
        ASSERT_EQ(message->extraValue, i);
      }
      // Every block has arrived: the send thread ends its last send and waits for more.
      std::this_thread::sleep_for(200ms);
      ASSERT_TRUE(peer.Send({0}));
      ASSERT_TRUE(test::WaitUntil([&] { return UnreadAt(client) == 0; }));
      stalled = true;
      test::WaitUntil([&] { return release.load(); }, kRelease);
      ::shutdown(peer.Fd(), SHUT_RDWR);
    });
    ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port(), kTimeoutSeconds)), 0);
    std::jthread feeder([&] {
      for (int i = 0;
           i < kBlocks && proxy->SendFingerprintBlock(test::NumberedBlock(i, "stream-A")); ++i) {
        queued = i + 1;
      }
    });

    EXPECT_TRUE(test::WaitUntil([&] { return stalled.load(); }, 20s));
    const Clock::time_point start = Clock::now();
    callback_.WaitForLosses(1, kBound);
    const auto untilLoss = Clock::now() - start;
    feeder.join();
    const Clock::time_point disconnectStart = Clock::now();
    proxy->DisConnect();
    const auto disconnecting = Clock::now() - disconnectStart;
    release = true;
    server.join();

    EXPECT_EQ(callback_.Losses(), 1);
    if (untilLoss >= kBound || disconnecting >= kBound) {
      ++late;
    }
  }
  EXPECT_EQ(late, 0) << "of " << kRounds << " rounds, the loss or DisConnect came late";
}

// What the server does once the session runs and two whole replies have gone out.
struct StopCase {
  std::string name;
  enum Sends { kTrickle, kWithhold, kNothing, kClose } sends;
  /// Reads nothing, so that the blocks fill the socket's buffers and the sends block.
  bool readsNothing;
  int timeoutSeconds;
};

// However the server holds the client up, on the reading side, the sending side or both, with a
// time-out or without one, DisConnect returns within the stop's bound; the replies delivered
// before it stay delivered, and a DisConnect is no loss: the callback hears of none, neither then
// nor after the next Connect (a later case), and no read error is logged for it.
TEST_F(ProxyTest, DisConnectEndsWithinTheTimeOutWhateverTheServerDoes) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBlocks = 400;
  constexpr auto kTrickleEvery = 500ms;
  // A server whose client has not let go by then gives up, so that a client that would wait for
  // it fails the case rather than hanging the test.
  constexpr auto kGiveUp = 12s;
  const std::vector<StopCase> cases = {
      {"trickles a reply", StopCase::kTrickle, false, 1},
      {"trickles a reply and reads nothing", StopCase::kTrickle, true, 1},
      {"closes", StopCase::kClose, false, 1},
      {"withholds the rest of a reply", StopCase::kWithhold, false, 3},
      {"sends nothing and reads nothing", StopCase::kNothing, true, 1},
      {"trickles a reply and reads nothing, without a time-out", StopCase::kTrickle, true, 0},
  };
  const std::vector<uint8_t> reply = test::IdentificationReplyBytes({kMatch});
  // A reply that takes far longer to trickle than any bound: it holds a text of 4000 bytes.
  test::WireMatch longMatch = kMatch;
  longMatch.text1 = std::string(4000, 't');
  const std::vector<uint8_t> longReply = test::IdentificationReplyBytes({longMatch});

  auto proxy = MakeProxy();
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    callback_.Reset();
    test::LogCapture log;
    test::LoopbackListener listener;
    std::atomic<int> queued{0};
    std::atomic<bool> heldUp{false};
    std::atomic<bool> clientDone{false};
    std::jthread server([&] {
      ServerSide peer(listener.Accept(), 10s);
      if (!peer.IsValid()) return;
      const int client = test::ClientEndOf(peer.Fd());
      if (c.readsNothing) {
        ASSERT_TRUE(test::ShrinkSocketBuffers(peer.Fd()));
      }
      if (!test::AcceptSession(peer) || !peer.Send(reply) || !peer.Send(reply)) return;
      const Clock::time_point giveUp = Clock::now() + kGiveUp;
      switch (c.sends) {
        case StopCase::kTrickle:
          for (size_t i = 0; i < longReply.size() && !clientDone && Clock::now() < giveUp; ++i) {
            if (!peer.Send({longReply[i]})) break;
            // A few bytes in, the reply handler is inside the reply.
            if (i == 2) heldUp = true;
            std::this_thread::sleep_for(kTrickleEvery);
          }
          break;
        case StopCase::kWithhold:
          ASSERT_TRUE(peer.Send({longReply.begin(), longReply.begin() + 10}));
          ASSERT_TRUE(test::WaitUntil([&] { return UnreadAt(client) == 0; }));
          heldUp = true;
          break;
        case StopCase::kClose:
          // A loss drops what is not yet delivered: the replies are delivered first.
          callback_.WaitForReplies(2);
          peer.Close();
          return;
        case StopCase::kNothing:
          heldUp = true;
          break;
      }
      test::WaitUntil([&] { return clientDone.load(); },
                      std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()));
    });

    ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port(), c.timeoutSeconds)), 0);
    ASSERT_TRUE(callback_.WaitForReplies(2));
    std::jthread feeder;
    if (c.readsNothing) {
      feeder = std::jthread([&] {
        for (int i = 0;
             i < kBlocks && proxy->SendFingerprintBlock(test::NumberedBlock(i, "stream-A")); ++i) {
          queued = i + 1;
        }
      });
      EXPECT_TRUE(HeldBack(queued, kBlocks));
    }
    if (c.sends == StopCase::kClose) {
      EXPECT_TRUE(callback_.WaitForLosses(1));
    } else {
      EXPECT_TRUE(test::WaitUntil([&] { return heldUp.load(); }, 10s));
    }
    const Clock::time_point start = Clock::now();
    proxy->DisConnect();
    const auto took = Clock::now() - start;
    clientDone = true;
    if (feeder.joinable()) feeder.join();
    server.join();

    const int stopSeconds = c.timeoutSeconds > 0
                                ? c.timeoutSeconds
                                : CFingerprintServerProxy::kStopSecondsWithoutTimeout;
    EXPECT_LT(took, std::chrono::seconds(stopSeconds + 1))
        << "DisConnect took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms";
    const auto replies = callback_.Replies();
    ASSERT_EQ(replies.size(), 2u);
    for (const auto& r : replies) {
      ASSERT_EQ(r.results.size(), 1u);
      EXPECT_EQ(r.results[0].metaData3, "bc");
    }
    const int losses = c.sends == StopCase::kClose ? 1 : 0;
    EXPECT_EQ(callback_.Losses(), losses);
    if (losses == 0) {
      EXPECT_FALSE(log.Contains("CReplyHandler::handle_input(..) for stream ID"));
    }
  }
}

}  // namespace
}  // namespace sonvik
