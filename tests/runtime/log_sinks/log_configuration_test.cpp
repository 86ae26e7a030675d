#include "runtime/log_sinks/log_configuration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "runtime/log/log.h"
#include "runtime/log/logging_state.h"
#include "runtime/platform/allocation.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scratch_directory.h"

namespace sonvik {
namespace {

constexpr const char* kVariables[] = {"KVX_LOG_DEBUG", "KVX_LOG_TRACE", "KVX_LOG_INFO",
                                      "KVX_LOG_MODE",  "KVX_LOG_FILE",  "KVX_LOG_HOSTNAME",
                                      "KVX_LOG_PORT"};

// Sets the given KVX_LOG_ variables, clears the others, and clears them all again afterwards.
class ScopedLogEnvironment {
 public:
  explicit ScopedLogEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedLogEnvironment() {
    for (const char* name : kVariables) unsetenv(name);
  }
};

TEST(LogConfiguration, StartsFromItsDefaults) {
  const CLogConfiguration configuration;
  EXPECT_EQ(configuration.name, "");
  EXPECT_FALSE(configuration.debugEnabled || configuration.traceEnabled ||
               configuration.infoEnabled);
  EXPECT_TRUE(configuration.noticeEnabled && configuration.warningEnabled &&
              configuration.errorEnabled);
  EXPECT_EQ(configuration.sinkMode, kLogSinkNone);
  EXPECT_EQ(configuration.host, "127.0.0.1");
  EXPECT_EQ(configuration.port, 0);
  EXPECT_EQ(configuration.address, "<address>");
  EXPECT_FALSE(configuration.flightRecorderEnabled);
  EXPECT_EQ(configuration.flightRecorderDirectory, ".");
  EXPECT_EQ(configuration.flightRecorderSize, 1024);
  EXPECT_EQ(configuration.flightRecorderId, "frID");
}

TEST(LogConfiguration, SwitchesAreOnOnlyForExactlyOn) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{"ON", true}, {"on", false}, {"On", false}, {"ON ", false}, {"", false}};
  for (const auto& c : cases) {
    ScopedLogEnvironment environment(
        {{"KVX_LOG_DEBUG", c.value}, {"KVX_LOG_TRACE", c.value}, {"KVX_LOG_INFO", c.value}});
    const CLogConfiguration configuration = ReadLogConfigurationFromEnvironment("svc");
    EXPECT_EQ(configuration.name, "svc");
    EXPECT_EQ(configuration.debugEnabled, c.on) << c.value;
    EXPECT_EQ(configuration.traceEnabled, c.on) << c.value;
    EXPECT_EQ(configuration.infoEnabled, c.on) << c.value;
    EXPECT_TRUE(configuration.noticeEnabled);
  }
}

TEST(LogConfiguration, TheModeChoosesTheSinkAndItsSettings) {
  const struct {
    std::map<std::string, std::string> environment;
    int32_t mode;
    const char* logFile;
    const char* host;
    int32_t port;
  } cases[] = {
      {{}, kLogSinkNone, "", "127.0.0.1", 0},
      {{{"KVX_LOG_MODE", "stdout"}}, kLogSinkNone, "", "127.0.0.1", 0},
      {{{"KVX_LOG_MODE", "STDOUT"}}, kLogSinkStandardOutput, "", "127.0.0.1", 0},
      {{{"KVX_LOG_MODE", "CONSOLE"}}, kLogSinkConsole, "", "127.0.0.1", 0},
      {{{"KVX_LOG_MODE", "FILE"}}, kLogSinkFile, "", "127.0.0.1", 0},
      {{{"KVX_LOG_MODE", "FILE"}, {"KVX_LOG_FILE", "/var/log/x.log"}},
       kLogSinkFile,
       "/var/log/x.log",
       "127.0.0.1",
       0},
      {{{"KVX_LOG_MODE", "SOCKET"}, {"KVX_LOG_HOSTNAME", "logs"}, {"KVX_LOG_PORT", "4242"}},
       kLogSinkSocket,
       "",
       "logs",
       4242},
      {{{"KVX_LOG_MODE", "SOCKET"}, {"KVX_LOG_PORT", "12ab"}}, kLogSinkSocket, "", "", 12},
      {{{"KVX_LOG_MODE", "SOCKET"}, {"KVX_LOG_PORT", " -5"}}, kLogSinkSocket, "", "", -5},
      {{{"KVX_LOG_MODE", "SOCKET"}, {"KVX_LOG_PORT", "port"}}, kLogSinkSocket, "", "", 0},
      // The settings of other modes are not read.
      {{{"KVX_LOG_MODE", "STDOUT"}, {"KVX_LOG_FILE", "x"}, {"KVX_LOG_PORT", "9"}},
       kLogSinkStandardOutput,
       "",
       "127.0.0.1",
       0},
  };
  for (const auto& c : cases) {
    ScopedLogEnvironment environment(c.environment);
    const CLogConfiguration configuration = ReadLogConfigurationFromEnvironment("svc");
    EXPECT_EQ(configuration.sinkMode, c.mode);
    EXPECT_EQ(configuration.logFile, c.logFile);
    EXPECT_EQ(configuration.host, c.host);
    EXPECT_EQ(configuration.port, c.port);
    EXPECT_FALSE(configuration.flightRecorderEnabled);
  }
}

class ApplyLogConfigurationTest : public ::testing::Test {
 protected:
  void TearDown() override { ApplyLogConfiguration(CLogConfiguration()); }
  test::ScratchDirectory scratch_;
};

TEST_F(ApplyLogConfigurationTest, NoSinkKeepsOnlyTheLastMessage) {
  CLogConfiguration configuration;
  configuration.sinkMode = 7;
  ApplyLogConfiguration(configuration);
  EXPECT_FALSE(IsLogSinkReady());
  LogError("only %s", "remembered");
  EXPECT_EQ(GetLastLogMessage(), "[E] only remembered");
}

TEST_F(ApplyLogConfigurationTest, InstallsTheSwitchesAndReplacesTheSink) {
  const std::string first = scratch_ / "first.log";
  const std::string second = scratch_ / "second.log";
  CLogConfiguration configuration;
  configuration.sinkMode = kLogSinkFile;
  configuration.logFile = first;
  configuration.debugEnabled = true;
  configuration.errorEnabled = false;
  ApplyLogConfiguration(configuration);
  EXPECT_TRUE(IsLogSinkReady());
  LogDebug("d");
  LogError("e");
  LogMandatory("m");
  configuration.logFile = second;
  ApplyLogConfiguration(configuration);
  LogMandatory("n");
  EXPECT_EQ(test::ScratchDirectory::ReadFile(first), "[D] d\n[M] m\n");
  EXPECT_EQ(test::ScratchDirectory::ReadFile(second), "[M] n\n");
}

TEST_F(ApplyLogConfigurationTest, AMissingRecorderDirectoryIsLoggedOnceAndTheRecorderStays) {
  test::ScopedFixedClock clock(test::March7th2005(14, 5, 9));
  const std::string log = scratch_ / "errors.log";
  const std::string missing = scratch_ / "missing";
  CLogConfiguration configuration;
  configuration.sinkMode = kLogSinkFile;
  configuration.logFile = log;
  configuration.flightRecorderEnabled = true;
  configuration.flightRecorderDirectory = missing;
  ApplyLogConfiguration(configuration);
  const std::string dump = missing + "/FlightRecording_frID_2005-03-07.log";
  const std::string failedDump = "Failed to write detailed logging to " + dump + "\n";
  const std::string checkFailed =
      "[E] Flight recorder operational check failed (Directory = '" + missing + "')\n";
  EXPECT_EQ(test::ScratchDirectory::ReadFile(log), checkFailed + failedDump);

  // The recorder stays installed: the next error dumps (and fails) again.
  LogError("again");
  EXPECT_EQ(test::ScratchDirectory::ReadFile(log),
            checkFailed + failedDump + "[E] again\n" + failedDump);
}

TEST_F(ApplyLogConfigurationTest, ARecorderInAnExistingDirectoryDumpsRecentLinesOnError) {
  test::ScopedFixedClock clock(test::March7th2005(14, 5, 9));
  CLogConfiguration configuration;
  configuration.sinkMode = kLogSinkNone;
  configuration.flightRecorderEnabled = true;
  configuration.flightRecorderDirectory = scratch_.Path().string();
  configuration.flightRecorderId = "svc";
  ApplyLogConfiguration(configuration);
  LogDebug("quiet");
  LogError("loud");
  const std::string dump =
      test::ScratchDirectory::ReadFile(scratch_ / "FlightRecording_svc_2005-03-07.log");
  EXPECT_NE(dump.find("2005-03-07 14:05:09 ["), std::string::npos) << dump;
  EXPECT_NE(dump.find("] [D] quiet\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("] [E] loud\n"), std::string::npos) << dump;
}

TEST_F(ApplyLogConfigurationTest, WithoutMemoryNeitherSinkNorRecorderIsInstalled) {
  CLogConfiguration configuration;
  configuration.sinkMode = kLogSinkStandardOutput;
  configuration.flightRecorderEnabled = true;
  configuration.flightRecorderDirectory = scratch_.Path().string();
  SetAllocationFaultForTesting([] { return true; });
  ApplyLogConfiguration(configuration);
  SetAllocationFaultForTesting(nullptr);
  EXPECT_FALSE(IsLogSinkReady());
  LogError("nowhere");
  EXPECT_EQ(GetLastLogMessage(), "[E] nowhere");
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path()));
}

}  // namespace
}  // namespace sonvik
