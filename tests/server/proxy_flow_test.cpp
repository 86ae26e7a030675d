// A thousand blocks through a server that reads slowly: all arrive, in order, and the caller is
// held back by the queue instead of piling blocks up without bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/server/proxy_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using ProxyTest = test::ProxyTest;

constexpr int kBlocks = 1000;
TEST_F(ProxyTest, AThousandBlocksThroughASlowReaderArriveWholeAndInOrder) {
  auto proxy = MakeProxy();
  test::LoopbackListener listener;
  std::atomic<int> received{0};
  std::vector<std::optional<test::WireMessage>> messages;
  std::optional<test::WireMessage> close;
  std::atomic<bool> served{false};
  const auto serve = [&] {
    test::ServerSide peer(listener.Accept());
    if (!peer.IsValid()) return;
    EXPECT_TRUE(test::ShrinkSocketBuffers(peer.Fd()));
    if (!test::AcceptSession(peer)) return;
    // Nothing is read at first, then one block every millisecond.
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < kBlocks; ++i) {
      messages.push_back(peer.ReadMessage());
      if (!messages.back()) return;
      received = i + 1;
      std::this_thread::sleep_for(1ms);
    }
    close = peer.ReadMessage();
  };
  std::jthread server([&] {
    serve();
    served = true;
  });

  ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
  int lead = 0;  // how far the caller got ahead of the server
  std::vector<CFingerprintBlock> blocks;
  for (int i = 0; i < kBlocks; ++i) {
    blocks.push_back(test::NumberedBlock(i, "stream-A"));
    ASSERT_TRUE(proxy->SendFingerprintBlock(blocks.back()));
    lead = std::max(lead, i + 1 - received.load());
  }
  // DisConnect discards what is still queued: wait for the server to have read every block.
  while (received < kBlocks && !served) {
    std::this_thread::sleep_for(10ms);
  }
  proxy->DisConnect();
  server.join();

  ASSERT_EQ(messages.size(), static_cast<size_t>(kBlocks));
  for (int i = 0; i < kBlocks; ++i) {
    test::ExpectBlockMessage(messages[static_cast<size_t>(i)], blocks[static_cast<size_t>(i)]);
  }
  ASSERT_TRUE(close.has_value());
  EXPECT_EQ(close->tag, 1u);
  // The queue filled (the caller waited for it) and never let the caller run far ahead.
  EXPECT_GE(lead, CFingerprintServerProxy::kBlockQueueCapacity);
  EXPECT_LE(lead, 2 * CFingerprintServerProxy::kBlockQueueCapacity);
}

TEST_F(ProxyTest, DisConnectDiscardsTheQueuedBlocks) {
  auto proxy = MakeProxy();
  test::LogCapture log;
  test::LoopbackListener listener;
  int blocksReceived = 0;
  std::optional<test::WireMessage> last;
  std::jthread server([&] {
    test::ServerSide peer(listener.Accept());
    if (!peer.IsValid()) return;
    EXPECT_TRUE(test::ShrinkSocketBuffers(peer.Fd()));
    if (!test::AcceptSession(peer)) return;
    // Stalled while the client fills its queue and disconnects, then reads all there is.
    std::this_thread::sleep_for(500ms);
    while ((last = peer.ReadMessage()) && last->tag == 4) ++blocksReceived;
  });
  ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
  constexpr int kSent = 120;
  for (int i = 0; i < kSent; ++i) {
    ASSERT_TRUE(proxy->SendFingerprintBlock(test::NumberedBlock(i, "stream-A")));
  }
  proxy->DisConnect();
  server.join();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->tag, 1u);
  EXPECT_GT(blocksReceived, 0);
  EXPECT_LT(blocksReceived, kSent - 50) << "the queued blocks were sent";
  EXPECT_TRUE(log.Contains("SendThread::svc()> Discarding fingerprint block completed"));
}

// DisConnect while another thread hands blocks over as fast as it can, the server reading them
// all: the stop lets no further block in, so the send thread's discarding comes to an end and
// DisConnect returns, however fast the other thread is.
TEST_F(ProxyTest, DisConnectEndsWhileAnotherThreadKeepsSending) {
  using Clock = std::chrono::steady_clock;
  // Far longer than a stop takes; the feeder gives up then, so that a stop that waits for it
  // fails the test rather than hanging it.
  constexpr auto kGiveUp = 20s;
  auto proxy = MakeProxy();
  test::LoopbackListener listener;
  std::jthread server([&] {
    test::ServerSide peer(listener.Accept());
    if (!test::AcceptSession(peer)) return;
    while (peer.ReadMessage()) {
    }
  });
  ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
  const CFingerprintBlock block = test::NumberedBlock(0, "stream-A");
  std::atomic<int> accepted{0};
  std::atomic<bool> disconnected{false};
  std::jthread feeder([&] {
    for (const Clock::time_point giveUp = Clock::now() + kGiveUp;
         !disconnected && Clock::now() < giveUp;) {
      if (proxy->SendFingerprintBlock(block)) {
        ++accepted;
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
  });
  ASSERT_TRUE(
      test::WaitUntil([&] { return accepted > 2 * CFingerprintServerProxy::kBlockQueueCapacity; }));
  const int acceptedBefore = accepted;
  const Clock::time_point start = Clock::now();
  proxy->DisConnect();
  const auto took = Clock::now() - start;
  const int acceptedDuring = accepted - acceptedBefore;
  disconnected = true;
  feeder.join();
  server.join();
  EXPECT_LT(took, 5s) << "DisConnect took "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                      << " ms";
  // Only blocks handed over before the stop began, and the one whose hand-over it overtook.
  EXPECT_LT(acceptedDuring, CFingerprintServerProxy::kBlockQueueCapacity / 2);
  EXPECT_FALSE(proxy->SendFingerprintBlock(block));
}

}  // namespace
}  // namespace sonvik
