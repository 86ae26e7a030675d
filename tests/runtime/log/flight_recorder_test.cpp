#include "runtime/log/flight_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixed_clock.h"
#include "tests/support/scratch_directory.h"

namespace sonvik {
namespace {

std::vector<char> Bytes(const std::string& text) {
  return std::vector<char>(text.begin(), text.end());
}

class FlightRecorderTest : public ::testing::Test {
 protected:
  test::ScopedFixedClock clock_{test::March7th2005(14, 5, 9)};
  test::ScratchDirectory scratch_;
  std::string DumpFile() const { return scratch_ / "FlightRecording_frID_2005-03-07.log"; }
};

TEST_F(FlightRecorderTest, RecordsLinesWithNewlinesAndDumpsOnlyWhatWasWritten) {
  CFlightRecorder recorder(scratch_.Path().string(), 8, "frID");
  recorder.Record("ab");
  EXPECT_EQ(recorder.GetRing(), Bytes(std::string("ab\n\0\0\0\0\0", 8)));
  EXPECT_EQ(recorder.GetPosition(), 3u);

  std::string path;
  EXPECT_FALSE(recorder.Dump(path));
  EXPECT_EQ(path, DumpFile());
  EXPECT_EQ(recorder.GetLastDumpPath(), DumpFile());
  EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "ab\n");
  EXPECT_EQ(recorder.GetRing(), std::vector<char>(8, '\0'));
  EXPECT_EQ(recorder.GetPosition(), 0u);
}

TEST_F(FlightRecorderTest, AWrappedRingDumpsOldestFirst) {
  CFlightRecorder recorder(scratch_.Path().string(), 8, "frID");
  recorder.Record("abc");
  recorder.Record("defgh");
  EXPECT_EQ(recorder.GetRing(), Bytes("h\nc\ndefg"));
  EXPECT_EQ(recorder.GetPosition(), 2u);
  std::string path;
  EXPECT_FALSE(recorder.Dump(path));
  EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "c\ndefgh\n");
}

TEST_F(FlightRecorderTest, DumpsOfOneDayAppendToOneFileAndAnEmptyDumpStillOpensIt) {
  CFlightRecorder recorder(scratch_.Path().string(), 64, "frID");
  std::string path;
  recorder.Record("first");
  recorder.Dump(path);
  recorder.Record("second");
  recorder.Dump(path);
  EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "first\nsecond\n");

  std::filesystem::remove(path);
  EXPECT_FALSE(recorder.Dump(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "");
}

TEST_F(FlightRecorderTest, ADumpIntoAMissingDirectoryFailsAndStillClears) {
  const std::string missing = scratch_ / "missing";
  CFlightRecorder recorder(missing, 8, "frID");
  recorder.Record("lost");
  std::string path;
  EXPECT_TRUE(recorder.Dump(path));
  EXPECT_EQ(path, missing + "/FlightRecording_frID_2005-03-07.log");
  EXPECT_EQ(recorder.GetRing(), std::vector<char>(8, '\0'));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FlightRecorderTest, TheDumpFileIsNamedInTheDirectoryAsGiven) {
  CFlightRecorder dotted(".", 8, "frID");
  CFlightRecorder windows("c:\\logs\\", 8, "id");
  std::string dottedPath;
  std::string windowsPath;
  // The dumps land in the scratch directory: there "c:\logs\..." is one plain file name.
  const std::filesystem::path keep = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.Path());
  dotted.Dump(dottedPath);
  windows.Dump(windowsPath);
  std::filesystem::current_path(keep);
  EXPECT_EQ(dottedPath, "./FlightRecording_frID_2005-03-07.log");
  EXPECT_EQ(windowsPath, "c:\\logs\\FlightRecording_id_2005-03-07.log");
}

TEST_F(FlightRecorderTest, ARingSizeBelowOneCountsAsOne) {
  for (int size : {0, -5}) {
    SCOPED_TRACE(size);
    CFlightRecorder recorder(scratch_.Path().string(), size, "tiny");
    recorder.Record("abc");
    EXPECT_EQ(recorder.GetRing(), Bytes("\n"));
    EXPECT_EQ(recorder.GetPosition(), 0u);
    std::string path;
    EXPECT_FALSE(recorder.Dump(path));
    EXPECT_EQ(test::ScratchDirectory::ReadFile(path), "\n");
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace sonvik
