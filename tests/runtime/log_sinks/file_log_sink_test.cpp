#include "runtime/log_sinks/file_log_sink.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/process/run_program.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/standard_stream_capture.h"

namespace sonvik {
namespace {

TEST(FileLogSink, EndsEachMessageWithExactlyOneNewline) {
  test::ScratchDirectory scratch;
  const std::string path = scratch / "app.log";
  CFileLogSink sink("svc", path);
  sink.Write("[E] one", 5);
  sink.Write("[E] two\n", 5);
  sink.Write("", 5);
  sink.Write("[I] three\n\n", 2);
  EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "[E] one\n[E] two\n\n[I] three\n\n");
}

TEST(FileLogSink, AppendsToWhatTheFileHeld) {
  test::ScratchDirectory scratch;
  const std::string path = scratch.WriteFile("app.log", "earlier\n");
  CFileLogSink sink("svc", path);
  sink.Write("[W] later", 4);
  EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "earlier\n[W] later\n");
}

TEST(FileLogSink, WithoutAPathItWritesNothing) {
  test::StandardStreamCapture errors(STDERR_FILENO);
  CFileLogSink sink("svc", "");
  sink.Write("[E] lost", 5);
  EXPECT_EQ(errors.Finish(), "");
}

TEST(FileLogSink, AFileThatCannotBeOpenedIsReportedOnStandardError) {
  test::ScratchDirectory scratch;
  const std::string path = scratch / "missing/app.log";
  test::StandardStreamCapture errors(STDERR_FILENO);
  CFileLogSink sink("svc", path);
  sink.Write("[E] lost", 5);
  EXPECT_EQ(errors.Finish(), "Error opening log file '" + path + "'");
}

TEST(FileLogSink, AFailedWriteIsReportedOnStandardError) {
  // The full device takes the open but refuses every byte.
  test::StandardStreamCapture errors(STDERR_FILENO);
  CFileLogSink sink("svc", "/dev/full");
  sink.Write("[E] lost", 5);
  EXPECT_EQ(errors.Finish(),
            "Error writing log message to log file '/dev/full'"
            "Error writing newline to log file '/dev/full'");
}

// Room for one message: how many bytes the file may still grow by, as this process's file size
// limit sets it; kNoLimit sets none.
constexpr rlim_t kNoLimit = RLIM_INFINITY;

struct FullDiskStep {
  std::string text;
  rlim_t room;
  bool replaceFileFirst;  // the file is moved away first, as rotation does, and made afresh
};

const std::string kLongMessage = "[E] " + std::string(40002, 'x');  // 40,006 bytes
constexpr rlim_t kLongMessageCut = 21449;

const FullDiskStep kFullDiskSteps[] = {
    {"[E] first", kNoLimit, false}, {kLongMessage, kLongMessageCut, false},  // cut inside the text
    {"[E] refused", 0, false},      // still full: not one byte goes out
    {"[E] again", 6, false},        // the half line is ended, then this one is cut too
    {"[E] no newline", 15, false},  // the text fits, its newline does not
    {"[E] two\nlines", 9, false},   // cut just after a newline of its own
    {"[E] after", kNoLimit, false}, {"[E] cut before a new file", 5, false},
    {"[E] fresh", kNoLimit, true},
};

// The child's body: writes the steps to SONVIK_TEST_LOG, each under its own file size limit, with
// SIGXFSZ ignored so that a write reaching the limit is cut short or refused, as on a full disk.
TEST(FileLogSink, DISABLED_WritesOnAFillingDisk) {
  const char* path = std::getenv("SONVIK_TEST_LOG");
  ASSERT_NE(path, nullptr);
  ASSERT_NE(std::signal(SIGXFSZ, SIG_IGN), SIG_ERR);
  CFileLogSink sink("svc", path);
  for (const FullDiskStep& step : kFullDiskSteps) {
    if (step.replaceFileFirst) {
      ASSERT_EQ(std::rename(path, (std::string(path) + ".1").c_str()), 0);
    }
    std::error_code missing;
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(path, missing));
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = step.room == kNoLimit ? limit.rlim_max : (missing ? 0 : size) + step.room;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    sink.Write(step.text, 5);
  }
}

// A message cut short leaves a half line behind; the next message that goes out begins a line of
// its own, and one after a whole message, or in a file made afresh, does not.
TEST(FileLogSink, AfterAMessageCutShortTheNextStartsALineOfItsOwn) {
  test::ScratchDirectory scratch;
  const std::string path = scratch / "app.log";
  const test::ProgramResult child = test::RunDisabledTestInChild(
      "FileLogSink.DISABLED_WritesOnAFillingDisk", {"SONVIK_TEST_LOG=" + path});
  ASSERT_EQ(child.status, 0) << child.out << child.err;

  const std::string earlier = test::ScratchDirectory::ReadFile(path + ".1");
  const std::string expected = "[E] first\n" + kLongMessage.substr(0, kLongMessageCut) +
                               "\n[E] a"
                               "\n[E] no newline"
                               "\n[E] two\n"
                               "[E] after\n"
                               "[E] c";
  // Compared whole but shown only around the first difference: the file holds 21 KB of one line.
  const size_t differs =
      std::mismatch(earlier.begin(), earlier.end(), expected.begin(), expected.end()).first -
      earlier.begin();
  EXPECT_TRUE(earlier == expected)
      << earlier.size() << " bytes where " << expected.size() << " were expected; from byte "
      << differs << ": " << testing::PrintToString(earlier.substr(differs, 40)) << " where "
      << testing::PrintToString(expected.substr(differs, 40)) << " was expected";
  EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "[E] fresh\n");

  const std::string text = "Error writing log message to log file '" + path + "'";
  const std::string newline = "Error writing newline to log file '" + path + "'";
  EXPECT_EQ(child.err, text + newline + text + newline + text + newline + newline + text + newline +
                           text + newline);
}

}  // namespace
}  // namespace sonvik
