#include "runtime/log/log.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/log/logging_state.h"
#include "tests/support/fixed_clock.h"

namespace sonvik {
namespace {

struct Written {
  std::string text;
  int level;
  bool operator==(const Written&) const = default;
};

// Keeps what the core writes; the test reads it back after the log calls.
class CaptureSink : public CLogSink {
 public:
  explicit CaptureSink(std::vector<Written>* written) : written_(written) {}
  void Write(const std::string& text, int level) override { written_->push_back({text, level}); }

 private:
  std::vector<Written>* written_;
};

class CaptureRecorder : public CFlightRecorderBase {
 public:
  CaptureRecorder(std::vector<std::string>* lines, int* dumps, bool failDumps)
      : lines_(lines), dumps_(dumps), failDumps_(failDumps) {}
  void Record(const std::string& line) override { lines_->push_back(line); }
  bool Dump(std::string& path) override {
    ++*dumps_;
    path = "dumps/recording.log";
    return failDumps_;
  }

 private:
  std::vector<std::string>* lines_;
  int* dumps_;
  bool failDumps_;
};

// Installs capturing doubles and puts the process-wide state back as it found it.
class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetLogSink(nullptr);
    delete SetFlightRecorder(nullptr);
    SetLogDebugEnabled(false);
    SetLogTraceEnabled(false);
    SetLogInfoEnabled(false);
    SetLogNoticeEnabled(true);
    SetLogWarningEnabled(true);
    SetLogErrorEnabled(true);
  }

  void InstallSink() { SetLogSink(std::make_unique<CaptureSink>(&written_)); }
  void InstallRecorder(bool failDumps = false) {
    delete SetFlightRecorder(new CaptureRecorder(&lines_, &dumps_, failDumps));
  }
  void EnableAll(bool enabled) {
    SetLogDebugEnabled(enabled);
    SetLogTraceEnabled(enabled);
    SetLogInfoEnabled(enabled);
    SetLogNoticeEnabled(enabled);
    SetLogWarningEnabled(enabled);
    SetLogErrorEnabled(enabled);
  }

  std::vector<Written> written_;
  std::vector<std::string> lines_;
  int dumps_ = 0;
};

constexpr char kDumpNotice[] = "Detailed logging can be found in dumps/recording.log";

TEST_F(LogTest, EachLevelHasItsTagItsNumberAndItsDumpRule) {
  using LogFunction = void (*)(const char*, ...);
  const struct {
    LogFunction log;
    const char* message;
    int level;
    bool dumps;
  } cases[] = {
      {&LogDebug, "[D] x 1", kLogLevelDebug, false},
      {&LogTrace, "[T] x 1", kLogLevelTrace, false},
      {&LogInfo, "[I] x 1", kLogLevelInfo, false},
      {&LogNotice, "[N] x 1", kLogLevelNotice, true},
      {&LogWarning, "[W] x 1", kLogLevelWarning, true},
      {&LogError, "[E] x 1", kLogLevelError, true},
      {&LogMandatory, "[M] x 1", kLogLevelMandatory, true},
  };
  InstallSink();
  InstallRecorder();
  EnableAll(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    written_.clear();
    dumps_ = 0;
    c.log("x %d", 1);
    EXPECT_EQ(GetLastLogMessage(), c.message);
    std::vector<Written> expected = {{c.message, c.level}};
    if (c.dumps) expected.push_back({kDumpNotice, c.level});
    EXPECT_EQ(written_, expected);
    EXPECT_EQ(dumps_, c.dumps ? 1 : 0);
  }
}

TEST_F(LogTest, OnlyNoticeWarningAndErrorAreOnByDefault) {
  InstallSink();
  LogDebug("d");
  LogTrace("t");
  LogInfo("i");
  LogNotice("n");
  LogWarning("w");
  LogError("e");
  const std::vector<Written> expected = {{"[N] n", 3}, {"[W] w", 4}, {"[E] e", 5}};
  EXPECT_EQ(written_, expected);
}

TEST_F(LogTest, LongMessagesAreCutToTheTagAndTheirFirst1019Characters) {
  const std::string text(1500, 'q');
  LogError("%s", text.c_str());
  const std::string message = GetLastLogMessage();
  EXPECT_EQ(message.size(), 1023u);
  EXPECT_EQ(message, "[E] " + text.substr(0, 1019));

  const std::string fits(1019, 'r');
  LogInfo("%s", fits.c_str());
  EXPECT_EQ(GetLastLogMessage(), "[I] " + fits);
}

TEST_F(LogTest, WithoutSinkOrRecorderOnlyTheLastMessageChanges) {
  LogError("abc %s", "def");
  EXPECT_EQ(GetLastLogMessage(), "[E] abc def");
  EXPECT_FALSE(IsLogSinkReady());
}

TEST_F(LogTest, RecorderLinesCarryDateTimeAndThreadIdForEveryLevel) {
  test::ScopedFixedClock clock(test::March7th2005(14, 5, 9));
  InstallRecorder();
  LogDebug("quiet");
  LogWarning("abc");
  const std::string thread = std::to_string(syscall(SYS_gettid));
  const std::vector<std::string> expected = {
      "2005-03-07 14:05:09 [" + thread + "] [D] quiet",
      "2005-03-07 14:05:09 [" + thread + "] [W] abc",
  };
  EXPECT_EQ(lines_, expected);
  EXPECT_EQ(dumps_, 1);
}

TEST_F(LogTest, ADisabledWarningStillDumpsAndWritesTheNotice) {
  InstallSink();
  InstallRecorder();
  SetLogWarningEnabled(false);
  LogWarning("hidden");
  const std::vector<Written> expected = {{kDumpNotice, kLogLevelWarning}};
  EXPECT_EQ(written_, expected);
  EXPECT_EQ(dumps_, 1);
}

TEST_F(LogTest, AFailedDumpIsReportedToTheSink) {
  InstallSink();
  InstallRecorder(/*failDumps=*/true);
  LogError("e");
  const std::vector<Written> expected = {
      {"[E] e", kLogLevelError},
      {"Failed to write detailed logging to dumps/recording.log", kLogLevelError}};
  EXPECT_EQ(written_, expected);
}

TEST_F(LogTest, MandatoryIgnoresEverySwitch) {
  InstallSink();
  EnableAll(false);
  LogError("e");
  LogMandatory("m");
  const std::vector<Written> expected = {{"[M] m", kLogLevelMandatory}};
  EXPECT_EQ(written_, expected);
  EXPECT_TRUE(IsLogSinkReady());
}

TEST_F(LogTest, RemovingTheRecorderHandsItBackAndStopsRecording) {
  InstallRecorder();
  CFlightRecorderBase* installed = SetFlightRecorder(nullptr);
  ASSERT_NE(installed, nullptr);
  std::unique_ptr<CFlightRecorderBase> owned(installed);
  LogError("after");
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(dumps_, 0);
  EXPECT_EQ(SetFlightRecorder(nullptr), nullptr);
}

TEST_F(LogTest, TheLockIsReentrantForItsHolder) {
  InstallSink();
  {
    CLoggingLockGuard outer;
    CLoggingLockGuard inner;
    LogError("held twice");
  }
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0].text, "[E] held twice");
}

// Counts under the logging lock, which the core holds while a sink writes.
class CountingSink : public CLogSink {
 public:
  explicit CountingSink(int* count) : count_(count) {}
  void Write(const std::string&, int) override { ++*count_; }

 private:
  int* count_;
};

TEST_F(LogTest, ThreadsLoggingAtOnceLoseNoMessage) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 500;
  int count = 0;
  SetLogSink(std::make_unique<CountingSink>(&count));
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kMessages; ++i) {
        LogNotice("thread %d message %d", t, i);
        if (i % 100 == 0) SetLogInfoEnabled(i % 200 == 0);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  CLoggingLockGuard guard;
  EXPECT_EQ(count, kThreads * kMessages);
}

}  // namespace
}  // namespace sonvik
