#include "runtime/log_sinks/socket_log_sink.h"

#include <ace/Reactor.h>
#include <ace/Thread.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/log_sinks/log_configuration.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/standard_stream_capture.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;

// The process-wide reactor's event loop on a thread of its own, as a host would run it.
class ReactorThread {
 public:
  ReactorThread()
      : thread_([] {
          ACE_Reactor::instance()->owner(ACE_Thread::self());
          ACE_Reactor::instance()->run_reactor_event_loop();
        }) {}
  ~ReactorThread() {
    ACE_Reactor::instance()->end_reactor_event_loop();
    thread_.join();
    ACE_Reactor::instance()->reset_reactor_event_loop();
  }

 private:
  std::thread thread_;
};

template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

// The whole remote path under the logging lock: the threads log while the server goes away and
// the reactor's thread closes the sender, and then the set-up replaces the sink.
TEST(SocketLogSink, TheServerGoingAwayWhileThreadsLogIsClean) {
  constexpr int kThreads = 4;
  constexpr int kMessagesEach = 200;
  ReactorThread reactor;
  test::LoopbackListener server;
  test::StandardStreamCapture output(STDOUT_FILENO);
  CLogConfiguration configuration;
  configuration.name = "svc";
  configuration.sinkMode = kLogSinkSocket;
  configuration.port = server.Port();
  ApplyLogConfiguration(configuration);
  test::UniqueFd connection = server.Accept();
  ASSERT_TRUE(connection.IsValid());
  EXPECT_TRUE(IsLogSinkReady());

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kMessagesEach; ++i) LogWarning("thread %d message %d", t, i);
    });
  }
  test::ReceiveBytes(connection.Get(), 4000, 2000ms);
  test::AbortConnection(connection);
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(Eventually([] { return !IsLogSinkReady(); }));

  ApplyLogConfiguration(CLogConfiguration());
  EXPECT_FALSE(IsLogSinkReady());
  const std::string printed = output.Finish();
  EXPECT_NE(printed.find("LogSender: "), std::string::npos) << printed.substr(0, 500);
}

}  // namespace
}  // namespace sonvik
