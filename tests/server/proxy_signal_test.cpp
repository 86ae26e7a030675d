// The proxy while a host's signal handler runs again and again on the thread of the reactor's
// loop, which reads the replies: every reply arrives and the connection is never reported lost.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/proxy_fixture.h"
#include "tests/support/signal_storm.h"
#include "tests/support/wait_until.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using test::Restart;
using test::ServerSide;
using test::WireMatch;

constexpr int kReplies = 6;
constexpr auto kSignalInterval = 5ms;
// The server sends each reply in two pieces, so that the reply handler waits inside a message as
// well as between messages. Before each piece it waits until the loop's thread has handled this
// many more signals: its waits sit through them however late the signals come on a busy machine.
constexpr int kSignalsPerPause = 10;

TEST(ProxySignalTest, EveryReplyArrivesWhileTheReactorThreadIsSignalled) {
  for (const Restart restart : {Restart::kYes, Restart::kNo}) {
    SCOPED_TRACE(test::ToText(restart));
    // ACE's default reactor, told to restart as the proxy's header asks of a program whose
    // threads take signals; without that its loop would return at the first signal.
    test::ReactorThread reactor(nullptr, /*restartAfterSignals=*/true);
    test::RecordingCallback callback;
    CSessionParams params;
    auto proxy =
        std::make_unique<CFingerprintServerProxy>(7, "stream-A", &params, &callback, reactor.Get());
    test::LoopbackListener listener;
    std::vector<WireMatch> matches;
    matches.reserve(kReplies);
    for (int i = 0; i < kReplies; ++i) {
      matches.push_back({static_cast<float>(i), 0.5f, static_cast<uint32_t>(100 + i), 0u, true,
                         "artist " + std::to_string(i), "title", std::string(900, 'x')});
    }
    std::optional<test::WireMessage> close;
    bool clientClosed = false;
    bool paced = false;
    std::jthread server([&] {
      ServerSide peer(listener.Accept(), 10s);
      if (!test::AcceptSession(peer)) return;
      const auto pace = [] { return test::SignalStorm::AwaitHandlerRuns(kSignalsPerPause); };
      for (const WireMatch& match : matches) {
        const std::vector<uint8_t> reply = test::IdentificationReplyBytes({match});
        const size_t half = reply.size() / 2;
        if (!pace() || !peer.Send({reply.begin(), reply.begin() + half})) return;
        if (!pace() || !peer.Send({reply.begin() + half, reply.end()})) return;
      }
      paced = true;
      close = peer.ReadMessage();
      clientClosed = peer.ClientClosed();
    });

    ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port(), 0)),
              CFingerprintServerProxy::kConnected);
    {
      const test::SignalStorm storm(reactor.LoopThread(), restart, kSignalInterval);
      // Every reply, or a lost connection, which ends the wait at once; the bound is for a hung
      // test only, since the server paces itself on the signals.
      EXPECT_TRUE(test::WaitUntil(
          [&] { return callback.Replies().size() >= kReplies || callback.Losses() > 0; }, 2min));
    }
    proxy->DisConnect();
    server.join();
    EXPECT_TRUE(paced) << "the signals stopped, or the connection failed, before the last reply";
    EXPECT_GE(test::SignalStorm::HandlerRuns(), kReplies * 2 * kSignalsPerPause);

    const auto replies = callback.Replies();
    ASSERT_EQ(replies.size(), static_cast<size_t>(kReplies));
    for (int i = 0; i < kReplies; ++i) {
      ASSERT_EQ(replies[i].results.size(), 1u) << "reply " << i;
      EXPECT_EQ(replies[i].results[0].songId.low, static_cast<uint32_t>(100 + i));
      EXPECT_EQ(replies[i].results[0].metaData1, "artist " + std::to_string(i));
      EXPECT_EQ(replies[i].results[0].metaData3, std::string(900, 'x'));
    }
    EXPECT_EQ(callback.Losses(), 0);
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->tag, 1u);
    EXPECT_TRUE(clientClosed);
  }
}

}  // namespace
}  // namespace sonvik
