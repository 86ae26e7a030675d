#include "runtime/files/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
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

// Runs `call` on a thread of its own and waits for it a generous while. Should it not return, the
// writer that a FIFO's open waits for is supplied, so that the test fails rather than hangs.
template <typename Result, typename Call>
bool AnswersAtOnce(const std::string& fifo, Call call, Result& result) {
  std::packaged_task<Result()> task(call);
  std::future<Result> answer = task.get_future();
  std::thread caller(std::move(task));
  const bool answered = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!answered) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    caller.join();
    if (writer >= 0) close(writer);
  } else {
    caller.join();
  }
  result = answer.get();
  return answered;
}

// A FIFO without a writer, a socket and a device are no files to read: FileExists and
// GetFileTimes answer at once, as for a path that cannot be read, and leave the record alone.
TEST_F(FileSystemTest, WhatIsNoRegularFileIsAnsweredAtOnceAsNoFile) {
  const std::string fifo = scratch_ / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = scratch_ / "socket.wav";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_symlink(fifo, scratch_ / "fifo_link.wav");

  for (const std::string& path : {fifo, scratch_ / "fifo_link.wav", socketPath,
                                  std::string("/dev/null"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    bool exists = true;
    EXPECT_TRUE(AnswersAtOnce(
        fifo, [&] { return FileExists(path); }, exists));
    EXPECT_FALSE(exists);

    CFileTimes times;
    times.SetLastWriteTime(CDateTime(2005, 3, 7, CTimeOfDay()));
    int read = kFileTimesRead;
    EXPECT_TRUE(AnswersAtOnce(
        fifo, [&] { return GetFileTimes(path, times); }, read));
    EXPECT_EQ(read, kFileTimesUnavailable);
    EXPECT_TRUE(times.GetLastWriteTime() == CDateTime(2005, 3, 7, CTimeOfDay()));
  }
  close(listener);
}

// A second process that holds a write lease on a file until told to let go. The lease holder
// learns of another open by a signal (SIGIO, kept pending here) and by its lease turning into a
// lease being broken.
class WriteLeaseHolder {
 public:
  struct Report {
    int failure = 0;  // errno of taking the lease, 0 when it was taken
    int lease = -1;   // F_GETLEASE at the end: F_WRLCK while nobody broke it
    bool signalled = true;
  };

  explicit WriteLeaseHolder(const std::string& path) {
    int toChild[2];
    int toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(toChild[1]);
      close(toParent[0]);
      RunChild(path, toChild[0], toParent[1]);
    }
    close(toChild[0]);
    close(toParent[1]);
    toChild_ = toChild[1];
    fromChild_ = toParent[0];
  }
  ~WriteLeaseHolder() { Finish(); }
  WriteLeaseHolder(const WriteLeaseHolder&) = delete;
  WriteLeaseHolder& operator=(const WriteLeaseHolder&) = delete;

  /// Waits until the lease is taken; false when it could not be.
  bool Taken(int& failure) {
    failure = -1;
    return Read(&failure, sizeof failure) && failure == 0;
  }

  /// Tells the holder to report and end; what it saw.
  Report Finish() {
    Report report;
    if (child_ <= 0) return report;
    const char go = 'r';
    if (write(toChild_, &go, 1) == 1) {
      Read(&report.lease, sizeof report.lease);
      Read(&report.signalled, sizeof report.signalled);
    }
    close(toChild_);
    close(fromChild_);
    waitpid(child_, nullptr, 0);
    child_ = -1;
    return report;
  }

 private:
  // Only system calls from here on, as befits a forked child.
  [[noreturn]] static void RunChild(const std::string& path, int in, int out) {
    sigset_t io;
    sigemptyset(&io);
    sigaddset(&io, SIGIO);
    sigprocmask(SIG_BLOCK, &io, nullptr);
    const int descriptor = open(path.c_str(), O_RDONLY);
    int failure = 0;
    if (descriptor < 0 || fcntl(descriptor, F_SETLEASE, F_WRLCK) != 0) failure = errno;
    (void)!write(out, &failure, sizeof failure);
    char go = 0;
    (void)!read(in, &go, 1);
    const int lease = fcntl(descriptor, F_GETLEASE);
    sigset_t pending;
    sigpending(&pending);
    const bool signalled = sigismember(&pending, SIGIO) == 1;
    (void)!write(out, &lease, sizeof lease);
    (void)!write(out, &signalled, sizeof signalled);
    _exit(0);
  }

  bool Read(void* into, size_t size) const {
    pollfd ready{fromChild_, POLLIN, 0};
    constexpr int kPatienceMs = 5000;
    return poll(&ready, 1, kPatienceMs) == 1 && read(fromChild_, into, size) == ssize_t(size);
  }

  pid_t child_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
};

// While another process holds a write lease on a readable file, the file is still a file, with
// its times: answered at once, and the lease left whole.
TEST_F(FileSystemTest, AFileLeasedByAnotherProcessIsAFileAndKeepsItsLease) {
  const std::string file = scratch_.WriteFile("leased.wav", "x");
  // 2005-03-07 14:05:09.250 UTC as seconds since 1970.
  const timespec written[2] = {{1110204309, 250000000}, {1110204309, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), written, 0), 0);
  WriteLeaseHolder holder(file);
  int failure = 0;
  ASSERT_TRUE(holder.Taken(failure)) << "no write lease on " << file << ": " << strerror(failure);

  EXPECT_TRUE(FileExists(file));
  CFileTimes times;
  EXPECT_EQ(GetFileTimes(file, times), kFileTimesRead);
  EXPECT_TRUE(times.GetLastWriteTime() == CDateTime(2005, 3, 7, CTimeOfDay(14, 5, 9, 250)));

  const WriteLeaseHolder::Report report = holder.Finish();
  EXPECT_EQ(report.lease, F_WRLCK) << "the lease was broken";
  EXPECT_FALSE(report.signalled) << "the holder was told to give up its lease";
}

}  // namespace
}  // namespace sonvik
