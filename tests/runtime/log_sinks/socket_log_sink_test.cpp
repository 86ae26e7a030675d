#include "runtime/log_sinks/socket_log_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/log_sinks/log_configuration.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/process_reactor_loop.h"
#include "tests/support/standard_stream_capture.h"
#include "tests/support/wait_until.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;

// The whole remote path under the logging lock: the threads log while the server goes away and
// the reactor's thread closes the sender, and then the set-up replaces the sink.
TEST(SocketLogSink, TheServerGoingAwayWhileThreadsLogIsClean) {
  constexpr int kThreads = 4;
  constexpr int kMessagesEach = 200;
  test::ProcessReactorLoop reactor;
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
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kMessagesEach; ++i) LogWarning("thread %d message %d", t, i);
    });
  }
  test::ReceiveBytes(connection.Get(), 4000, 2000ms);
  test::AbortConnection(connection);
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(test::WaitUntil([] { return !IsLogSinkReady(); }));

  ApplyLogConfiguration(CLogConfiguration());
  EXPECT_FALSE(IsLogSinkReady());
  const std::string printed = output.Finish();
  EXPECT_NE(printed.find("LogSender: "), std::string::npos) << printed.substr(0, 500);
}

}  // namespace
}  // namespace sonvik
