// Runs this test program again as a child whose logging is set up by the KVX_LOG_ variables
// alone, and checks where its lines went.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/log_sinks/log_configuration.h"
#include "runtime/log_sinks/remote_log_client.h"
#include "runtime/streams/memory_reader.h"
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

  CMemoryReader reader(bytes);
  std::vector<CLogRecord> records;
  while (reader.GetRemaining() > 0) {
    CLogRecord record;
    record.Deserialize(reader);
    ASSERT_TRUE(reader.IsOk());
    records.push_back(record);
  }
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
