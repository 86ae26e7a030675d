// Connecting, sending, losing the server and destroying the proxy, again and again with varied
// timing: nothing hangs and no descriptor or thread is left behind. Also the ways back when a
// thread, the reactor or a SOCKS proxy fails the connection.

// The reactor's templates are instantiated here; what the optimiser then thinks of ACE's own
// code is not this test's concern.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <ace/Select_Reactor.h>
#pragma GCC diagnostic pop
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/server/proxy_fixture.h"
#include "tests/support/hang_deadline.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using ProxyTest = test::ProxyTest;
using test::ServerSide;

// Counts "." and ".." too and, for /proc/self/fd, the descriptor that opendir itself holds: three
// open descriptors give 6. The surplus is the same in every count of one directory, so two counts
// can be compared, but a single one is not the true number. Returns -1 when the directory cannot
// be opened.
int CountEntries(const char* directory) {
  DIR* dir = opendir(directory);
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}
int OpenDescriptors() {
  return CountEntries("/proc/self/fd");
}
int RunningThreads() {
  return CountEntries("/proc/self/task");
}

// Threads of the library end when they are joined, a moment before the system forgets them.
int ThreadsAfterSettling(int expected) {
  // Polls for about one second at the longest, then returns the last count even if it differs, so
  // that the caller's comparison shows the number.
  int threads = RunningThreads();
  for (int i = 0; i < 100 && threads != expected; ++i) {
    std::this_thread::sleep_for(10ms);
    threads = RunningThreads();
  }
  return threads;
}

// The enumerators are reached by casting a remainder of the round number, so the divisors 4 and 3
// in the test must match the sizes of these lists.
enum class ServerEnd { kClose, kReset, kRepliesUntilClosed, kReadsUntilClosed };
enum class ClientEnd { kDisConnectWhileSending, kDestroyAfterTheLoss, kDestroyWhileConnected };

TEST_F(ProxyTest, RepeatedSessionsWithVariedTimingNeverHangNorLeak) {
  // Both counts are taken with the fixture's reactor thread already running, so it belongs to the
  // baseline.
  const int descriptors = OpenDescriptors();
  const int threads = RunningThreads();
  constexpr int kRounds = 24;
  for (int round = 0; round < kRounds; ++round) {
    // The 24 rounds go through the 12 pairs of endings twice, with other delays the second time.
    // Rounds 7 and 19 both pair kReadsUntilClosed with kDestroyAfterTheLoss, after 19 ms and 103
    // ms.
    const auto serverEnd = static_cast<ServerEnd>(round % 4);
    const auto clientEnd = static_cast<ClientEnd>((round / 4) % 3);
    const auto delay = std::chrono::milliseconds((round * 37) % 120);
    SCOPED_TRACE("round " + std::to_string(round));
    const test::HangDeadline deadline(60s, "round " + std::to_string(round));
    // The callback is shared by all rounds; without the reset, the check of at most one loss would
    // add up earlier rounds.
    callback_.Reset();

    test::LoopbackListener listener;
    std::jthread server([&] {
      ServerSide peer(listener.Accept());
      if (!test::AcceptSession(peer)) return;
      switch (serverEnd) {
        case ServerEnd::kClose:
        case ServerEnd::kReset:
          // The time is looked at only between messages, and a failed read ends the loop early.
          for (auto until = std::chrono::steady_clock::now() + delay;
               std::chrono::steady_clock::now() < until && peer.ReadMessage();) {
          }
          serverEnd == ServerEnd::kClose ? peer.Close() : peer.Reset();
          break;
        case ServerEnd::kRepliesUntilClosed:
          // Ends when a reply can no longer be sent or the client has closed; the wait for that
          // close also spaces the replies.
          while (peer.Send(
                     test::IdentificationReplyBytes({{1.0f, 0.5f, 1u, 0u, false, "", "", ""}})) &&
                 !peer.ClientClosed(1ms)) {
          }
          break;
        case ServerEnd::kReadsUntilClosed:
          while (peer.ReadMessage()) {
          }
          break;
      }
    });

    auto proxy = MakeProxy();
    ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
    std::atomic<bool> stopSending{false};
    std::jthread sender([&] {
      for (int i = 0; !stopSending; ++i) {
        // A refused block is dropped and the index moves on. The pause keeps the thread from
        // spinning once the connection is gone.
        if (!proxy->SendFingerprintBlock(test::NumberedBlock(i, "stream-A"))) {
          std::this_thread::sleep_for(1ms);
        }
      }
    });
    std::this_thread::sleep_for(delay);
    switch (clientEnd) {
      case ClientEnd::kDisConnectWhileSending:
        // The sender is stopped only afterwards, so that DisConnect runs against calls still
        // coming from another thread.
        proxy->DisConnect();
        stopSending = true;
        sender.join();
        break;
      case ClientEnd::kDestroyAfterTheLoss:
        // With the other two endings the server stays until the client closes, so there is no loss
        // to wait for.
        if (serverEnd == ServerEnd::kClose || serverEnd == ServerEnd::kReset) {
          EXPECT_TRUE(callback_.WaitForLosses(1));
        }
        stopSending = true;
        sender.join();
        break;
      case ClientEnd::kDestroyWhileConnected:
        // The sender calls through the proxy pointer, so it must be joined before the proxy is
        // destroyed below.
        stopSending = true;
        sender.join();
        break;
    }
    // Comes before the join: two of the server's endings last until the client closes, and joining
    // first would wait for ever.
    proxy.reset();
    server.join();
    EXPECT_LE(callback_.Losses(), 1);
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(ThreadsAfterSettling(threads), threads);
}

// Thread creation fails while the default stack size asks for more memory than there is.
class ThreadStartsFail {
 public:
  // The default attributes belong to the whole process, so an instance should live only around the
  // call whose thread must fail; other threads have to be started before it.
  ThreadStartsFail() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    // 2^46 bytes are 64 TiB. The shift is done in size_t because an int has too few bits for it.
    pthread_attr_setstacksize(&huge, size_t{1} << 46);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~ThreadStartsFail() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }

 private:
  // The defaults found at construction, put back and then released by the destructor.
  pthread_attr_t saved_;
};

TEST_F(ProxyTest, ACallbackThreadThatDidNotStartFailsConnectAndIsNotWaitedFor) {
  test::LoopbackListener listener;
  std::unique_ptr<CFingerprintServerProxy> proxy;
  {
    // The proxy is made inside this scope and Connect called after it, so the failure comes from
    // the thread missing since construction, not from one that Connect could not start.
    ThreadStartsFail fail;
    proxy = MakeProxy();
  }
  const test::HangDeadline deadline(30s, "a proxy without a callback thread");
  EXPECT_EQ(proxy->Connect(test::ServerAt(listener.Port())),
            CFingerprintServerProxy::kHandlingNotStarted);
  EXPECT_FALSE(listener.Accept(200ms).IsValid()) << "no connection is made";
  EXPECT_FALSE(proxy->IsConnected());
  proxy.reset();
}

// The proxy and the server thread are made before thread creation is blocked, so only the thread
// that Connect starts is affected. The server plays two sessions, one for the failed Connect and
// one for the retry.
TEST_F(ProxyTest, ASendThreadThatDidNotStartClosesTheSessionAndLeavesNothingRunning) {
  auto proxy = MakeProxy();
  test::LoopbackListener listener;
  std::vector<std::string> seen;
  std::jthread server([&] {
    for (int session = 0; session < 2; ++session) {
      ServerSide peer(listener.Accept());
      if (!test::AcceptSession(peer)) return seen.push_back("no session");
      const auto message = peer.ReadMessage();
      seen.push_back(message ? std::to_string(message->tag) : peer.Error());
    }
  });
  {
    ThreadStartsFail fail;
    EXPECT_EQ(proxy->Connect(test::ServerAt(listener.Port())),
              CFingerprintServerProxy::kHandlingNotStarted);
  }
  EXPECT_FALSE(proxy->IsSendThreadRunning());
  EXPECT_FALSE(proxy->SendFingerprintBlock(test::NumberedBlock(0, "stream-A")));
  // The task can be started again once threads can.
  ASSERT_EQ(proxy->Connect(test::ServerAt(listener.Port())), 0);
  EXPECT_TRUE(proxy->IsSendThreadRunning());
  proxy->DisConnect();
  server.join();
  // One close message, tag 1, for each session. A block message would have shown as "4".
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "1"}));
}

// A reactor that refuses every registration.
class RefusingReactor : public ACE_Select_Reactor {
 public:
  using ACE_Select_Reactor::register_handler;
  // Sets errno as a failed system call would. The using-declaration above keeps the base's other
  // overloads visible, which this override would otherwise hide.
  int register_handler(ACE_HANDLE, ACE_Event_Handler*, ACE_Reactor_Mask) override {
    errno = EMFILE;
    return -1;
  }
};

// Builds its own reactor and proxy instead of using the fixture, whose reactor accepts
// registrations.
TEST(ProxyReactor, ARefusedRegistrationStopsTheSendThreadAndClosesTheSession) {
  test::ReactorThread reactor(new RefusingReactor);
  test::RecordingCallback callback;
  CSessionParams params;
  CFingerprintServerProxy proxy(7, "stream-A", &params, &callback, reactor.Get());
  test::LoopbackListener listener;
  std::string seen;
  std::jthread server([&] {
    ServerSide peer(listener.Accept());
    if (!test::AcceptSession(peer)) return;
    const auto message = peer.ReadMessage();
    seen = message ? std::to_string(message->tag) : peer.Error();
  });
  EXPECT_EQ(proxy.Connect(test::ServerAt(listener.Port())),
            CFingerprintServerProxy::kHandlingNotStarted);
  EXPECT_FALSE(proxy.IsSendThreadRunning());
  EXPECT_FALSE(proxy.IsConnected());
  // The server thread writes the string without a lock, so it is read only after the join.
  server.join();
  EXPECT_EQ(seen, "1");
}

TEST_F(ProxyTest, AFailedSocksExchangeLeavesNoSocketOpen) {
  auto proxy = MakeProxy();
  // Taken after the proxy is made and before the listener opens; the listener is closed again
  // ahead of the second count.
  const int descriptors = OpenDescriptors();
  test::LoopbackListener socks;
  bool closedByClient = false;
  std::jthread server([&] {
    ServerSide peer(socks.Accept());
    // A SOCKS5 greeting that offers one method has three bytes: version, number of methods,
    // method.
    if (peer.ReadRaw(3).size() != 3) return;
    peer.Send({0x05, 0xFF});  // no acceptable method
    closedByClient = peer.ClientClosed(3s);
  });
  // Port 9 is never contacted, since the exchange ends before a target is requested.
  CServerConnectParams where = test::ServerAt(9);
  where.socks.socksVersion = CSocksSettings::kSocks5;
  where.socks.proxyHost = "127.0.0.1";
  where.socks.proxyPort = socks.Port();
  EXPECT_EQ(proxy->Connect(where), CFingerprintServerProxy::kNoConnection);
  server.join();
  EXPECT_TRUE(closedByClient);
  socks.Close();
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace
}  // namespace sonvik
