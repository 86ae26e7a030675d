// The callback thread on its own: what reaches the user's callback, in which order, and what is
// dropped, around losses, stops and new connections.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "server/server_callback_thread.h"
#include "tests/support/server/recording_callback.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;

// Holds the callback thread inside a callback until the test lets it go.
class Gate {
 public:
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  bool WaitEntered(int count = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return entered_ >= count; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  bool open_ = false;
};

CFingerprintReplyMessageWithMetaData Reply(int results) {
  CFingerprintReplyMessageWithMetaData reply;
  for (int i = 0; i < results; ++i) {
    CSongID song;
    song.Set(static_cast<uint32_t>(results * 100 + i), 0);
    reply.results.emplace_back(song, static_cast<float>(i), 0.5f);
  }
  return reply;
}

// The number of results tells the replies apart.
std::vector<size_t> Sizes(const test::RecordingCallback& callback) {
  std::vector<size_t> sizes;
  for (const auto& reply : callback.Replies()) sizes.push_back(reply.results.size());
  return sizes;
}

class CallbackThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(thread_.open(), 0);
    thread_.StartDispatching();
  }
  void TearDown() override {
    gate_.Open();
    if (!joined_) {
      thread_.RequestStop();
      thread_.Join();
    }
  }
  // Replies and losses that are not delivered would arrive within this time if they were.
  static void Settle() { std::this_thread::sleep_for(200ms); }

  test::RecordingCallback callback_;
  CServerCallbackThread thread_{&callback_};
  Gate gate_;
  bool joined_ = false;
};

TEST_F(CallbackThreadTest, RepliesArriveInOrderEachWithItsResults) {
  thread_.NotifyIdentification(Reply(1));
  thread_.NotifyIdentification(Reply(2));
  thread_.NotifyIdentification(Reply(0));  // a reply without results is a reply like any other
  ASSERT_TRUE(callback_.WaitForReplies(3));
  EXPECT_EQ(Sizes(callback_), (std::vector<size_t>{1, 2, 0}));
  EXPECT_EQ(callback_.Replies()[1].results[1].songId.low, 201u);
  EXPECT_EQ(callback_.Losses(), 0);
}

TEST_F(CallbackThreadTest, ALossIsReportedOnceAndSilencesTheConnection) {
  thread_.NotifyConnectionLost();
  ASSERT_TRUE(callback_.WaitForLosses(1));
  thread_.NotifyConnectionLost();
  thread_.NotifyIdentification(Reply(1));
  thread_.StopDispatching();  // does nothing after a loss
  Settle();
  EXPECT_EQ(callback_.Losses(), 1);
  EXPECT_TRUE(callback_.Replies().empty());

  thread_.StartDispatching();
  thread_.NotifyIdentification(Reply(2));
  ASSERT_TRUE(callback_.WaitForReplies(1));
  EXPECT_EQ(Sizes(callback_), (std::vector<size_t>{2}));
}

TEST_F(CallbackThreadTest, RepliesNotYetDeliveredAtALossAreDropped) {
  callback_.beforeIdentification = [&] { gate_.Pass(); };
  thread_.NotifyIdentification(Reply(1));
  ASSERT_TRUE(gate_.WaitEntered());
  thread_.NotifyIdentification(Reply(2));
  thread_.NotifyIdentification(Reply(3));
  thread_.NotifyConnectionLost();
  gate_.Open();
  ASSERT_TRUE(callback_.WaitForLosses(1));
  Settle();
  EXPECT_EQ(Sizes(callback_), (std::vector<size_t>{1}));
  EXPECT_EQ(callback_.Losses(), 1);
}

TEST_F(CallbackThreadTest, StopDispatchingSilencesUntilTheNextStart) {
  thread_.StopDispatching();
  thread_.NotifyIdentification(Reply(1));
  thread_.NotifyConnectionLost();
  Settle();
  EXPECT_TRUE(callback_.Replies().empty());
  EXPECT_EQ(callback_.Losses(), 0);

  thread_.StartDispatching();
  thread_.NotifyIdentification(Reply(2));
  ASSERT_TRUE(callback_.WaitForReplies(1));
  EXPECT_EQ(Sizes(callback_), (std::vector<size_t>{2}));
}

TEST_F(CallbackThreadTest, AnOldConnectionsLossNeitherReachesNorSilencesTheNext) {
  // The loss is posted while the thread is busy, and a new connection starts before it is taken:
  // the new connection's replies arrive, and no empty reply stands in for the old loss.
  callback_.beforeIdentification = [&] { gate_.Pass(); };
  thread_.NotifyIdentification(Reply(1));
  ASSERT_TRUE(gate_.WaitEntered());
  thread_.NotifyConnectionLost();
  thread_.StartDispatching();
  thread_.NotifyIdentification(Reply(2));
  thread_.NotifyIdentification(Reply(3));
  gate_.Open();
  ASSERT_TRUE(callback_.WaitForReplies(3));
  Settle();
  EXPECT_EQ(Sizes(callback_), (std::vector<size_t>{1, 2, 3}));
  EXPECT_EQ(callback_.Losses(), 0);
}

TEST_F(CallbackThreadTest, RepliesOfTheNextConnectionSurviveTheLossBeingReported) {
  // The thread is inside OnConnectionLost while the next connection starts and replies.
  callback_.beforeLoss = [&] { gate_.Pass(); };
  thread_.NotifyConnectionLost();
  ASSERT_TRUE(gate_.WaitEntered());
  thread_.StartDispatching();
  thread_.NotifyIdentification(Reply(4));
  thread_.NotifyIdentification(Reply(5));
  gate_.Open();
  ASSERT_TRUE(callback_.WaitForReplies(2));
  EXPECT_EQ(Sizes(callback_), (std::vector<size_t>{4, 5}));
  EXPECT_EQ(callback_.Losses(), 1);
}

TEST_F(CallbackThreadTest, StopNeverWaitsForRoomInAFullQueue) {
  callback_.beforeIdentification = [&] { gate_.Pass(); };
  thread_.NotifyIdentification(Reply(1));
  ASSERT_TRUE(gate_.WaitEntered());
  for (int i = 0; i < CServerCallbackThread::kQueueCapacity; ++i) {
    thread_.NotifyIdentification(Reply(2));
  }
  std::future<int> stop = std::async(std::launch::async, [&] { return thread_.RequestStop(); });
  ASSERT_EQ(stop.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(stop.get(), 0);
  gate_.Open();
  EXPECT_EQ(thread_.Join(), 0);
  joined_ = true;
  // The reply under way finished; the queued ones were dropped.
  EXPECT_EQ(Sizes(callback_), (std::vector<size_t>{1}));
}

TEST(CallbackThread, StoppingAnIdleThreadCallsNothing) {
  test::RecordingCallback callback;
  CServerCallbackThread thread(&callback);
  ASSERT_EQ(thread.open(), 0);
  thread.RequestStop();
  EXPECT_EQ(thread.Join(), 0);
  EXPECT_TRUE(callback.Replies().empty());
  EXPECT_EQ(callback.Losses(), 0);
}

TEST(CallbackThread, DestroyingARunningThreadStopsItFirst) {
  test::RecordingCallback callback;
  {
    CServerCallbackThread thread(&callback);
    ASSERT_EQ(thread.open(), 0);
    thread.StartDispatching();
    thread.NotifyIdentification(Reply(1));
    ASSERT_TRUE(callback.WaitForReplies(1));
  }
  EXPECT_EQ(callback.Replies().size(), 1u);
}

}  // namespace
}  // namespace sonvik
