// sonvik-music run as a user runs it: a child process, under a real file size limit, as a user
// without rights, and ended by a signal while it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process/as_user.h"
#include "tests/support/process/run_program.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/wait_until.h"

namespace sonvik::test {
namespace {

constexpr int kSeconds = 5;
// 44100 Hz 16-bit stereo: 176400 bytes a second after a 44-byte header.
constexpr uintmax_t kBytesPerSecond = 44100 * 2 * 2;
constexpr uintmax_t kHeaderBytes = 44;
constexpr uintmax_t kMusicBytes = kHeaderBytes + kSeconds * kBytesPerSecond;
// Far below the music's size.
constexpr rlim_t kFileSizeLimit = 51200;
// The mode of a new file under the umask that the child is given.
constexpr mode_t kUmask = 022;
constexpr auto kNewFileMode = std::filesystem::perms(0644);
constexpr size_t kShownBytes = 64;

// How a child runs sonvik-music.
struct MusicRun {
  std::string program = SONVIK_MUSIC_PATH;
  std::string target;
  std::string seconds = std::to_string(kSeconds);
  bool limited = false;       // under kFileSizeLimit, with SIGXFSZ at its default action
  bool unprivileged = false;  // as UnprivilegedUser()
};

// sonvik-music in a child process, with the umask kUmask, the default action for every signal
// that it is told of, and its standard error read into `err` by Wait.
class MusicProcess {
 public:
  explicit MusicProcess(const MusicRun& run) {
    std::vector<std::string> arguments = {run.program, run.target, run.seconds};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
    // Made before the fork, which leaves the child only system calls.
    std::optional<UserIds> user;
    if (run.unprivileged) user = UnprivilegedUser();
    int errors[2];
    if (pipe(errors) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Only calls that are safe between fork and exec.
      (void)umask(kUmask);
      for (const int signal : {SIGINT, SIGHUP, SIGTERM, SIGXFSZ})
        (void)std::signal(signal, SIG_DFL);
      if (run.limited) {
        rlimit limit{};
        (void)getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kFileSizeLimit;
        (void)setrlimit(RLIMIT_FSIZE, &limit);
      }
      (void)dup2(errors[1], STDERR_FILENO);
      (void)close(errors[0]);
      (void)close(errors[1]);
      if (user.has_value() && !BecomeUser(*user)) _exit(kCouldNotBecomeUser);
      execv(argv[0], argv);
      _exit(127);
    }
    (void)close(errors[1]);
    errors_ = errors[0];
  }
  MusicProcess(const MusicProcess&) = delete;
  MusicProcess& operator=(const MusicProcess&) = delete;
  ~MusicProcess() {
    if (pid_ > 0 && status_ < 0) Wait();
    if (errors_ >= 0) (void)close(errors_);
  }

  pid_t Pid() const { return pid_; }
  /// True once the process has ended, without waiting for it.
  bool HasEnded() {
    int status = 0;
    if (status_ < 0 && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_ >= 0;
  }
  /// Reads its standard error to the end and returns its wait status.
  int Wait() {
    char piece[4096];
    for (ssize_t got; errors_ >= 0 && (got = read(errors_, piece, sizeof piece)) > 0;) {
      err.append(piece, static_cast<size_t>(got));
    }
    int status = 0;
    if (status_ < 0 && waitpid(pid_, &status, 0) == pid_) status_ = status;
    return status_;
  }

  std::string err;

 private:
  pid_t pid_ = -1;
  int errors_ = -1;
  int status_ = -1;
};

// The exit status of sonvik-music run to its end, -1 when it did not exit; its standard error in
// `err`.
int Music(const MusicRun& run, std::string& err) {
  MusicProcess process(run);
  const int status = process.Wait();
  err = process.err;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each entry of `folder`: a link as its target, the music as "music" (the size and the first
// bytes of a whole file, with the mode of a new file), any other file as its contents or, when
// longer than a few words, its size.
std::map<std::string, std::string> Entries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string& seen = entries[entry.path().filename().string()];
    if (entry.is_symlink()) {
      seen = "link to " + fs::read_symlink(entry.path()).string();
      continue;
    }
    const std::string contents = ScratchDirectory::ReadFile(entry.path().string());
    if (contents.size() == kMusicBytes && contents.compare(0, 4, "RIFF") == 0 &&
        contents.compare(8, 4, "WAVE") == 0 && entry.status().permissions() == kNewFileMode) {
      seen = "music";
    } else {
      seen = contents.size() <= kShownBytes ? contents : std::to_string(contents.size()) + " bytes";
    }
  }
  return entries;
}

// A failed write leaves the folder as it was, whatever stood at the target; a whole one puts the
// music there, through a link into the file it names.
TEST(MusicToolTest, AWriteIsWholeOrLeavesTheFolderAsItWas) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;  // "link to X" makes a link
    std::map<std::string, std::string> written;
  };
  for (const Case& c : {
           Case{"no file", {}, {{"m.wav", "music"}}},
           Case{"a file", {{"m.wav", "kept"}}, {{"m.wav", "music"}}},
           Case{"a link to a file",
                {{"m.wav", "link to real.wav"}, {"real.wav", "kept"}},
                {{"m.wav", "link to real.wav"}, {"real.wav", "music"}}},
       }) {
    SCOPED_TRACE(c.name);
    for (const bool limited : {true, false}) {
      SCOPED_TRACE(limited ? "beyond the file size limit" : "without a limit");
      const ScratchDirectory folder;
      for (const auto& [name, contents] : c.before) {
        if (contents.rfind("link to ", 0) == 0) {
          std::filesystem::create_symlink(contents.substr(8), folder.Path() / name);
        } else {
          folder.WriteFile(name, contents);
          std::filesystem::permissions(folder / name, kNewFileMode);
        }
      }
      std::string err;
      const int status = Music({.target = folder / "m.wav", .limited = limited}, err);
      if (limited) {
        EXPECT_EQ(status, 1);
        // The reason is the system's text for EFBIG.
        EXPECT_EQ(err, "sonvik-music: cannot write " + (folder / "m.wav") + ": File too large\n");
        EXPECT_EQ(Entries(folder.Path()), c.before);
      } else {
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(Entries(folder.Path()), c.written);
      }
    }
  }
}

// A file that the music replaces keeps its permission bits, whatever the umask would give.
TEST(MusicToolTest, AReplacedFileKeepsItsMode) {
  namespace fs = std::filesystem;
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0444)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const ScratchDirectory folder;
    const std::string target = folder.WriteFile("m.wav", "kept");
    fs::permissions(target, mode);
    std::string err;
    EXPECT_EQ(Music({.target = target}, err), 0) << err;
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(fs::file_size(target), kMusicBytes);
    EXPECT_EQ(Entries(folder.Path()).size(), 1u);
  }
}

// A folder that the user may not write to refuses the music; the message gives the reason.
TEST(MusicToolTest, AFolderWithoutTheRightToWriteIsReportedWithTheReason) {
  namespace fs = std::filesystem;
  const ScratchDirectory scratch;
  // The user without rights reaches the program and the folder.
  fs::permissions(scratch.Path(), fs::perms(0755));
  const std::string program = scratch / "sonvik-music";
  fs::copy_file(SONVIK_MUSIC_PATH, program);
  const std::string folder = scratch / "read-only";
  const std::string target = scratch.WriteFile("read-only/m.wav", "kept");
  fs::permissions(target, fs::perms(0644));
  fs::permissions(folder, fs::perms(0555));
  std::string err;
  EXPECT_EQ(Music({.program = program, .target = target, .unprivileged = true}, err), 1);
  EXPECT_EQ(err, "sonvik-music: cannot write " + target + ": Permission denied\n");
  EXPECT_EQ(Entries(folder), (std::map<std::string, std::string>{{"m.wav", "kept"}}));
}

// SIGINT, SIGHUP (a closed terminal) or SIGTERM while the music is written ends the program by that
// signal, with the old file as it was and no temporary file beside it.
TEST(MusicToolTest, ASignalWhileItWritesLeavesTheOldFile) {
  // Long enough that the file is being written for a fifth of a second or more.
  constexpr const char* kLongSeconds = "300";
  constexpr int kRounds = 2;
  for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(strsignal(signal)) + ", round " + std::to_string(round));
      const ScratchDirectory folder;
      const std::string target = folder.WriteFile("m.wav", "kept");
      std::filesystem::permissions(target, kNewFileMode);
      MusicProcess process({.target = target, .seconds = kLongSeconds});
      // The temporary file stands beside the target once the writing has begun.
      const auto entries = [&] {
        const std::filesystem::directory_iterator listing(folder.Path());
        return std::distance(begin(listing), end(listing));
      };
      const bool writing =
          WaitUntil([&] { return entries() > 1 || process.HasEnded(); }, std::chrono::minutes(2));
      EXPECT_TRUE(writing && !process.HasEnded()) << "the writing was not seen";
      ASSERT_EQ(kill(process.Pid(), signal), 0);
      const int status = process.Wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
          << "status " << status << ", " << process.err;
      EXPECT_EQ(Entries(folder.Path()), (std::map<std::string, std::string>{{"m.wav", "kept"}}));
    }
  }
}

TEST(MusicToolTest, APipeIsWrittenInPlace) {
  const ProgramResult result =
      RunProgram({"/bin/sh", "-c", "\"$0\" /dev/stdout 1 | wc -c", SONVIK_MUSIC_PATH});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");  // the pipe's status is the counter's
  EXPECT_EQ(result.out, std::to_string(kHeaderBytes + kBytesPerSecond) + "\n");
}

}  // namespace
}  // namespace sonvik::test
