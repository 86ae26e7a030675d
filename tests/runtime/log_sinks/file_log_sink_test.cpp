#include "runtime/log_sinks/file_log_sink.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace sonvik
