// Runs this test program again as a child whose logging is set up by the KVX_LOG_ variables
// alone, and checks where its lines went.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/log_sinks/log_configuration.h"
#include "runtime/log_sinks/remote_log_client.h"
#include "tests/support/log_records.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/process/run_program.h"
#include "tests/support/scratch_directory.h"

namespace sonvik {
namespace {

// The child's body: disabled, so that it runs only when asked for by name.
TEST(ConfiguredProgram, DISABLED_LogsAsItsEnvironmentSays) {
  ConfigureLoggingFromEnvironment("svc");
  LogDebug("debug %d", 1);
  LogInfo("info");
  LogError("error %s", "abc");
  LogMandatory("bye");
}

constexpr int kMessagesPerWriter = 5000;

// Message `number` of `writer`: long, and naming both, so that a line broken by another process's
// message shows.
std::string ManyLinesMessage(char writer, int number) {
  return "writer " + std::string(1, writer) + " message " + std::to_string(number) + " " +
         std::string(200, writer) + " end";
}

// A child body of its own: logs kMessagesPerWriter messages as the writer SONVIK_TEST_WRITER.
TEST(ConfiguredProgram, DISABLED_LogsManyLines) {
  ConfigureLoggingFromEnvironment("svc");
  const char* writer = std::getenv("SONVIK_TEST_WRITER");
  ASSERT_NE(writer, nullptr);
  for (int i = 0; i < kMessagesPerWriter; ++i) {
    LogError("%s", ManyLinesMessage(writer[0], i).c_str());
  }
}

// Several programs may append to one log file: each message must arrive whole, newline included.
TEST(ConfiguredProgram, ProgramsLoggingToOneFileLeaveEveryLineWhole) {
  test::ScratchDirectory scratch;
  const std::string log = scratch / "shared.log";
  const std::string writers = "abc";
  std::vector<test::ProgramResult> results(writers.size());
  std::vector<std::thread> children;
  children.reserve(writers.size());
  for (size_t i = 0; i < writers.size(); ++i) {
    children.emplace_back([&, i] {
      results[i] = test::RunDisabledTestInChild("ConfiguredProgram.DISABLED_LogsManyLines",
                                                {"KVX_LOG_MODE=FILE", "KVX_LOG_FILE=" + log,
                                                 "SONVIK_TEST_WRITER=" + writers.substr(i, 1)});
    });
  }
  for (std::thread& child : children) child.join();
  for (const test::ProgramResult& result : results) {
    ASSERT_EQ(result.status, 0) << result.out << result.err;
  }

  // A whole line is exactly the message its writer and number name; each writer's whole lines
  // come in the order written, none missing.
  const std::string lead = "[E] writer x message ";
  std::map<char, std::vector<int>> whole;
  int broken = 0;
  std::istringstream lines(test::ScratchDirectory::ReadFile(log));
  for (std::string line; std::getline(lines, line);) {
    const char writer = line.size() > lead.size() ? line[lead.find('x')] : '?';
    const int number = line.size() > lead.size() ? std::atoi(line.c_str() + lead.size()) : -1;
    if (line == "[E] " + ManyLinesMessage(writer, number)) {
      whole[writer].push_back(number);
    } else {
      ++broken;
    }
  }
  EXPECT_EQ(broken, 0);
  std::vector<int> written(kMessagesPerWriter);
  for (int i = 0; i < kMessagesPerWriter; ++i) written[static_cast<size_t>(i)] = i;
  for (const char writer : writers) EXPECT_EQ(whole[writer], written) << writer;
}

test::ProgramResult RunConfiguredChild(const std::vector<std::string>& environment) {
  return test::RunDisabledTestInChild("ConfiguredProgram.DISABLED_LogsAsItsEnvironmentSays",
                                      environment);
}

// The lines of the child's standard output that match `pattern` from their start, which leaves
// out the test framework's own lines.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& pattern) {
  const std::regex start(pattern);
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (std::regex_search(line, start, std::regex_constants::match_continuous)) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(ConfiguredProgram, LogsToStandardOutput) {
  const test::ProgramResult result =
      RunConfiguredChild({"KVX_LOG_MODE=STDOUT", "KVX_LOG_DEBUG=ON"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(LinesStartingWith(result.out, "svc "),
            (std::vector<std::string>{"svc [D] debug 1", "svc [E] error abc", "svc [M] bye"}));
}

TEST(ConfiguredProgram, LogsToAFile) {
  test::ScratchDirectory scratch;
  const std::string log = scratch / "svc.log";
  const test::ProgramResult result =
      RunConfiguredChild({"KVX_LOG_MODE=FILE", "KVX_LOG_FILE=" + log, "KVX_LOG_INFO=ON"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(test::ScratchDirectory::ReadFile(log), "[I] info\n[E] error abc\n[M] bye\n");
  EXPECT_TRUE(LinesStartingWith(result.out, "svc ").empty());
}

TEST(ConfiguredProgram, LogsToAListeningLogServer) {
  test::LoopbackListener server;
  const test::ProgramResult result =
      RunConfiguredChild({"KVX_LOG_MODE=SOCKET", "KVX_LOG_HOSTNAME=127.0.0.1",
                          "KVX_LOG_PORT=" + std::to_string(server.Port())});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  test::UniqueFd connection = server.Accept();
  ASSERT_TRUE(connection.IsValid());
  const std::vector<uint8_t> bytes = test::ReceiveUntilClosed(connection.Get());

  const test::ReceivedLogRecords received = test::DecodeLogRecords(bytes);
  ASSERT_TRUE(received.whole);
  const std::vector<CLogRecord>& records = received.records;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].GetMessage(), "[E] error abc");
  EXPECT_EQ(records[0].GetLevel(), kLogLevelError);
  EXPECT_EQ(records[1].GetMessage(), "[M] bye");
  EXPECT_EQ(records[1].GetLevel(), kLogLevelMandatory);
  for (const CLogRecord& record : records) {
    EXPECT_EQ(record.GetName(), "svc");
    EXPECT_EQ(record.GetAddress(), "<address>");
    EXPECT_TRUE(record.GetDate().IsValid());
    EXPECT_GE(record.GetDate().GetYear(), 2020);
  }
  EXPECT_TRUE(LinesStartingWith(result.out, "svc ").empty());
}

TEST(ConfiguredProgram, WithoutALogServerPrintsTheMessages) {
  const uint16_t port = test::FindFreeLoopbackPort();
  const test::ProgramResult result =
      RunConfiguredChild({"KVX_LOG_MODE=SOCKET", "KVX_LOG_HOSTNAME=127.0.0.1",
                          "KVX_LOG_PORT=" + std::to_string(port)});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(LinesStartingWith(result.out, "Could not open server port "),
            std::vector<std::string>{
                "Could not open server port 127.0.0.1:" + std::to_string(port) + " (errno = 111)"});
  EXPECT_EQ(LinesStartingWith(result.out, R"(\[[DTINWEM]\] )"),
            (std::vector<std::string>{"[E] error abc", "[M] bye"}));
}

}  // namespace
}  // namespace sonvik
