#include "runtime/files/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "runtime/files/file_listing.h"
#include "tests/support/scratch_directory.h"

namespace sonvik {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  test::ScratchDirectory scratch_;
};

TEST_F(FileSystemTest, FileExistsOnlyForReadableFiles) {
  const std::string file = scratch_.WriteFile("a.wav", "x");
  std::filesystem::create_symlink(file, scratch_ / "link.wav");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(scratch_ / "link.wav"));
  EXPECT_FALSE(FileExists(scratch_ / "missing.wav"));
  EXPECT_FALSE(FileExists(scratch_.Path().string()));
}

TEST_F(FileSystemTest, DirectoryExistsForDirectoriesAndLinksToThem) {
  const std::string file = scratch_.WriteFile("sub/a.wav");
  std::filesystem::create_directory_symlink(scratch_ / "sub", scratch_ / "link");
  EXPECT_TRUE(DirectoryExists(scratch_ / "sub"));
  EXPECT_TRUE(DirectoryExists(scratch_ / "link"));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(DirectoryExists(scratch_ / "missing"));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FileSystemTest, WorkingDirectoryCanBeReadAndChanged) {
  std::string before;
  ASSERT_TRUE(GetWorkingDirectory(before));
  EXPECT_TRUE(SetWorkingDirectory(scratch_.Path().string()));
  std::string inside;
  EXPECT_TRUE(GetWorkingDirectory(inside));
  EXPECT_EQ(inside, std::filesystem::canonical(scratch_.Path()).string());
  EXPECT_FALSE(SetWorkingDirectory(scratch_ / "missing"));
  EXPECT_TRUE(SetWorkingDirectory(before));
}

TEST_F(FileSystemTest, TheCurrentDirectoryNeverMovesUnderOtherThreads) {
  scratch_.WriteFile("a/b/c/d.wav");
  const std::string start = std::filesystem::current_path().string();
  std::atomic<bool> done{false};
  std::atomic<int> moved{0};
  std::thread watcher([&] {
    while (!done.load()) {
      if (std::filesystem::current_path().string() != start) ++moved;
    }
  });
  for (int i = 0; i < 300; ++i) {
    DirectoryExists(scratch_ / "a");
    std::vector<std::string> files;
    ListFiles(scratch_.Path().string(), true, files, "*.wav");
  }
  done = true;
  watcher.join();
  EXPECT_EQ(moved.load(), 0);
}

TEST_F(FileSystemTest, FileTimesAreReadInUtc) {
  const std::string file = scratch_.WriteFile("a.wav", "x");
  // 2005-03-07 14:05:09.250 UTC as seconds since 1970.
  const timespec written[2] = {{1110204309, 250000000}, {1110204309, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), written, 0), 0);

  CFileTimes times;
  ASSERT_EQ(GetFileTimes(file, times), kFileTimesRead);
  EXPECT_TRUE(times.GetLastWriteTime() == CDateTime(2005, 3, 7, CTimeOfDay(14, 5, 9, 250)));
  // Created just now, or, where the file system keeps no birth time, the last write stands in.
  const CDateTime created = times.GetCreationTime();
  EXPECT_TRUE(created == times.GetLastWriteTime() || created.GetYear() >= 2020)
      << created.ToString();
}

TEST_F(FileSystemTest, FileTimesOfWhatIsNoFileLeaveTheRecordAlone) {
  CFileTimes times;
  times.SetLastWriteTime(CDateTime(2005, 3, 7, CTimeOfDay()));
  EXPECT_EQ(GetFileTimes(scratch_ / "missing.wav", times), kFileTimesUnavailable);
  EXPECT_EQ(GetFileTimes(scratch_.Path().string(), times), kFileTimesUnavailable);
  EXPECT_TRUE(times.GetLastWriteTime() == CDateTime(2005, 3, 7, CTimeOfDay()));
  EXPECT_TRUE(times.GetCreationTime() == CDateTime());
}

}  // namespace
}  // namespace sonvik
