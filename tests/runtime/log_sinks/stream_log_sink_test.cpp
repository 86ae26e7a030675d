#include "runtime/log_sinks/stream_log_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>

#include "runtime/log_sinks/console.h"
#include "tests/support/standard_stream_capture.h"

namespace sonvik {
namespace {

// The remote log path prints its own lines from other threads, without the logging lock, while a
// stream sink may be writing: each line of either stays whole.
TEST(StreamLogSink, LinesStayWholeWhileAnotherThreadPrints) {
  constexpr int kLines = 20000;
  const std::string console = "LogSender: handle_close handle = 0x6";
  CStreamLogSink sink("svc");
  std::string output;
  {
    test::StandardStreamCapture capture(STDOUT_FILENO);
    std::thread printer([&] {
      for (int i = 0; i < kLines; ++i) PrintConsole("%s\n", console.c_str());
    });
    for (int i = 0; i < kLines; ++i) sink.Write("[W] message " + std::to_string(i), 4);
    printer.join();
    output = capture.Finish();
  }
  int next = 0;
  int consoleLines = 0;
  int broken = 0;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line == console) {
      ++consoleLines;
    } else if (line == "svc [W] message " + std::to_string(next)) {
      ++next;
    } else {
      ++broken;
    }
  }
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(next, kLines);
  EXPECT_EQ(consoleLines, kLines);
}

}  // namespace
}  // namespace sonvik
