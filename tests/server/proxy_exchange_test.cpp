// Whole sessions between the proxy and a loopback server that checks every byte itself: directly
// and through a real SOCKS 5 proxy, with stream id changes, results, block limits and session ends.

// The reactor's templates are instantiated here; what the optimiser then thinks of ACE's own
// code is not this test's concern.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <ace/Select_Reactor.h>
#pragma GCC diagnostic pop
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/protocol/fingerprint_reply_message_with_meta_data.h"
#include "tests/server/proxy_fixture.h"
#include "tests/support/socks_proxy.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using test::ServerSide;
using test::WireMatch;

CMatchResult Expected(const WireMatch& m) {
  CSongID song;
  song.Set(m.songLow, m.songHigh);
  return m.hasMetaData ? CMatchResult(song, m.offset, m.score, m.text1, m.text2, m.text3)
                       : CMatchResult(song, m.offset, m.score);
}

std::vector<CMatchResult> Expected(const std::vector<WireMatch>& matches) {
  std::vector<CMatchResult> results;
  results.reserve(matches.size());
  for (const WireMatch& m : matches) results.push_back(Expected(m));
  return results;
}

class WholeExchange : public test::ProxyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeExchange, RequestBlocksResultsAndClose) {
  const bool throughSocks = GetParam();
  const std::vector<CFingerprintBlock>& real = test::RealFingerprintBlocks();
  ASSERT_GE(real.size(), 4u);

  params_.mode = 4;
  params_.blockLimit = 7;
  params_.optionValue3 = 11;
  params_.optionFlag1 = true;
  params_.optionValue1 = 33;
  params_.optionValue2 = -5;
  auto proxy = MakeProxy("stream-A");
  proxy->SetSessionValue(1234);

  // The first half of the blocks belongs to the proxy's stream, the rest to another.
  std::vector<CFingerprintBlock> blocks = real;
  const size_t half = blocks.size() / 2;
  for (size_t i = 0; i < blocks.size(); ++i) {
    blocks[i].streamId = i < half ? "stream-A" : "stream-B";
    blocks[i].timeStamp = CDateTime(2024, 2, 29, CTimeOfDay(13, static_cast<int>(i), 7, 125));
    blocks[i].extraValue = static_cast<int32_t>(100 + i);
  }
  const std::vector<WireMatch> first = {
      {12.5f, 0.875f, 0x01020304u, 0x0A0B0C0Du, true, "Artist", "", "Album \xc3\xa9"}};
  const std::vector<WireMatch> second = {{3.0f, 0.5f, 17u, 0u, false, "", "", ""},
                                         {98.25f, 0.125f, 0xFFFFFFFEu, 1u, false, "", "", ""}};

  test::LoopbackListener listener;
  std::optional<test::SocksProxyProcess> socks;
  if (throughSocks) socks.emplace();

  std::optional<test::WireSessionRequest> request;
  std::vector<std::optional<test::WireMessage>> messages;
  std::optional<test::WireMessage> close;
  bool closedAfterwards = false;
  std::jthread server([&] {
    ServerSide peer(listener.Accept());
    if (!peer.IsValid()) return;
    request = peer.ReadSessionRequest();
    if (!request || !peer.Send(test::SessionReplyBytes(0))) return;
    for (size_t i = 0; i < blocks.size() + 1; ++i) {
      messages.push_back(peer.ReadMessage());
      if (!messages.back()) return;
    }
    peer.Send(test::IdentificationReplyBytes(first));
    peer.Send(test::IdentificationReplyBytes(second));
    close = peer.ReadMessage();
    closedAfterwards = peer.ClientClosed();
  });

  EXPECT_FALSE(proxy->SendFingerprintBlock(blocks[0])) << "no session yet";
  CServerConnectParams where = test::ServerAt(listener.Port());
  if (throughSocks) {
    where.socks.socksVersion = CSocksSettings::kSocks5;
    where.socks.proxyHost = "127.0.0.1";
    where.socks.proxyPort = socks->Port();
  }
  ASSERT_EQ(proxy->Connect(where), CFingerprintServerProxy::kConnected);
  EXPECT_TRUE(proxy->IsConnected());
  EXPECT_TRUE(proxy->IsSendThreadRunning());
  for (const CFingerprintBlock& block : blocks) {
    EXPECT_TRUE(proxy->SendFingerprintBlock(block));
  }
  ASSERT_TRUE(callback_.WaitForReplies(2));
  proxy->DisConnect();
  EXPECT_FALSE(proxy->IsConnected());
  EXPECT_FALSE(proxy->SendFingerprintBlock(blocks[0]));
  server.join();

  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->greeting, "Sonvik fingerprint client 2.0");
  EXPECT_EQ(request->protocolVersion, "2.0");
  EXPECT_EQ(request->bodyVersion, 0x00010001u);
  EXPECT_EQ(request->mode, 4);
  EXPECT_EQ(request->sessionValue, 1234);
  EXPECT_EQ(request->blockLimit, 7);
  EXPECT_EQ(request->optionValue3, 11);
  EXPECT_EQ(request->streamId, "stream-A");
  EXPECT_TRUE(request->optionFlag1);
  EXPECT_FALSE(request->optionFlag2);
  EXPECT_EQ(request->optionValue1, 33);
  EXPECT_FALSE(request->optionFlag3);
  EXPECT_EQ(request->optionValue2, -5);

  // The blocks in order, the second stream announced once, right before its first block.
  ASSERT_EQ(messages.size(), blocks.size() + 1);
  for (size_t i = 0, m = 0; i < blocks.size(); ++i, ++m) {
    if (i == half) {
      ASSERT_TRUE(messages[m].has_value());
      EXPECT_EQ(messages[m]->tag, 6u);
      EXPECT_EQ(messages[m]->streamId, "stream-B");
      ++m;
    }
    test::ExpectBlockMessage(messages[m], blocks[i]);
  }
  ASSERT_TRUE(close.has_value());
  EXPECT_EQ(close->tag, 1u);
  EXPECT_TRUE(closedAfterwards);

  const auto replies = callback_.Replies();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].results, Expected(first));
  EXPECT_EQ(replies[1].results, Expected(second));
  EXPECT_EQ(callback_.Losses(), 0);
}

INSTANTIATE_TEST_SUITE_P(Server, WholeExchange, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ThroughSocks5" : "Direct"; });

using ProxyTest = test::ProxyTest;

// Serves one session and returns the messages that followed the request up to the close, as
// "4", "6:<stream id>" and "1".
std::vector<std::string> SessionTags(test::LoopbackListener& listener) {
  std::vector<std::string> tags;
  ServerSide peer(listener.Accept());
  if (!test::AcceptSession(peer)) return {"no session"};
  while (tags.empty() || tags.back() != "1") {
    const auto message = peer.ReadMessage();
    if (!message) {
      tags.push_back("error: " + peer.Error());
      break;
    }
    tags.push_back(message->tag == 6 ? "6:" + message->streamId : std::to_string(message->tag));
  }
  return tags;
}

TEST_F(ProxyTest, StreamIdUpdatesFollowWhatTheServerLastHeard) {
  auto proxy = MakeProxy("one");
  test::LoopbackListener listener;
  std::vector<std::string> tags;
  std::jthread server([&] { tags = SessionTags(listener); });
  ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
  // Changed while connected: the server heard "one" in the request, so "two" is announced even
  // though the proxy's own stream id already says "two".
  proxy->SetStreamId("two");
  for (const char* id : {"two", "two", "one", "", ""}) {
    ASSERT_TRUE(proxy->SendFingerprintBlock(test::NumberedBlock(1, id)));
  }
  std::this_thread::sleep_for(300ms);
  proxy->DisConnect();
  server.join();
  EXPECT_EQ(tags, (std::vector<std::string>{"6:two", "4", "4", "6:one", "4", "6:", "4", "4", "1"}));
}

TEST_F(ProxyTest, LimitedModesDropBlocksBeyondTheLimitAndStillSayTrue) {
  struct Case {
    int32_t mode;
    int32_t blockLimit;
    std::vector<std::string> tags;  // of each of the two sessions
  };
  // A limit below 0 is compared as a signed number: it lets nothing through.
  const Case cases[] = {{8, 2, {"4", "4", "1"}}, {1, -1, {"1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", limit " + std::to_string(c.blockLimit));
    params_.mode = c.mode;
    params_.blockLimit = c.blockLimit;
    auto proxy = MakeProxy();
    test::LoopbackListener listener;
    std::vector<std::string> firstTags, secondTags;
    std::jthread server([&] {
      firstTags = SessionTags(listener);
      // The next session is served only once the first is closed, so a Connect that opened the
      // new connection before closing the old one would time out here.
      secondTags = SessionTags(listener);
    });
    ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(proxy->SendFingerprintBlock(test::NumberedBlock(i, "stream-A")));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);  // closes the first session
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(proxy->SendFingerprintBlock(test::NumberedBlock(i, "stream-A")));
    std::this_thread::sleep_for(300ms);
    proxy->DisConnect();
    server.join();
    EXPECT_EQ(firstTags, c.tags);
    EXPECT_EQ(secondTags, c.tags);
  }
}

// A select reactor whose registration returns only once the handler just registered has been
// dispatched. Whatever the server sent with the session reply is then read before Connect goes
// on: the one interleaving in which delivery switched on after the registration would lose it.
class ReadBeforeConnectReturnsReactor : public ACE_Select_Reactor {
 public:
  using ACE_Select_Reactor::register_handler;
  int register_handler(ACE_HANDLE handle, ACE_Event_Handler* handler,
                       ACE_Reactor_Mask mask) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      awaited_ = handle;
      dispatched_ = false;
    }
    const int result = ACE_Select_Reactor::register_handler(handle, handler, mask);
    if (result == 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      EXPECT_TRUE(changed_.wait_for(lock, 10s, [&] { return dispatched_; }));
    }
    return result;
  }

 protected:
  void notify_handle(ACE_HANDLE handle, ACE_Reactor_Mask mask, ACE_Handle_Set& ready,
                     ACE_Event_Handler* handler, ACE_EH_PTMF callback) override {
    ACE_Select_Reactor::notify_handle(handle, mask, ready, handler, callback);
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle == awaited_) {
      dispatched_ = true;
      changed_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  ACE_HANDLE awaited_ = ACE_INVALID_HANDLE;
  bool dispatched_ = false;
};

TEST(ProxyReactor, AReplyOrACloseInTheSessionReplysPacketReachesTheCallback) {
  test::ReactorThread reactor(new ReadBeforeConnectReturnsReactor);
  test::RecordingCallback callback;
  CSessionParams params;
  CFingerprintServerProxy proxy(7, "stream-A", &params, &callback, reactor.Get());
  const std::vector<WireMatch> matches = {{1.5f, 0.25f, 5u, 6u, true, "a", "b", "c"}};
  // Each round but the first follows a DisConnect, which stops the delivery: it must be on again
  // before the reply handler reads anything.
  for (const bool closeAfter : {false, true, false}) {
    SCOPED_TRACE(closeAfter ? "close" : "reply");
    callback.Reset();
    test::LoopbackListener listener;
    std::jthread server([&] {
      ServerSide peer(listener.Accept());
      if (!peer.ReadSessionRequest()) return;
      test::WireBuilder packet;
      packet.Raw(test::SessionReplyBytes(0));
      if (!closeAfter) packet.Raw(test::IdentificationReplyBytes(matches));
      peer.Send(packet.Bytes());
      if (closeAfter)
        peer.Close();
      else
        peer.ClientClosed();
    });
    ASSERT_EQ(proxy.Connect(test::ServerAt(listener.Port())), 0);
    if (closeAfter) {
      ASSERT_TRUE(callback.WaitForLosses(1));
      EXPECT_TRUE(callback.Replies().empty());
    } else {
      ASSERT_TRUE(callback.WaitForReplies(1));
      EXPECT_EQ(callback.Replies()[0].results, Expected(matches));
      EXPECT_EQ(callback.Losses(), 0);
    }
    proxy.DisConnect();
  }
}

}  // namespace
}  // namespace sonvik
