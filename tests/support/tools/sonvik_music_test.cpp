// sonvik-music run as a user runs it: a child process, under a real file size limit.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/process/run_program.h"
#include "tests/support/scratch_directory.h"

namespace sonvik::test {
namespace {

constexpr int kSeconds = 5;
// 44100 Hz 16-bit stereo: 176400 bytes a second after a 44-byte header.
constexpr uintmax_t kBytesPerSecond = 44100 * 2 * 2;
constexpr uintmax_t kHeaderBytes = 44;
constexpr uintmax_t kMusicBytes = kHeaderBytes + kSeconds * kBytesPerSecond;
// Far below the music's size in either unit that shells count it in (512 or 1024 bytes).
constexpr int kFileSizeLimitBlocks = 100;
// The mode of a new file under the umask that the child is given.
constexpr const char* kUmask = "022";
constexpr auto kNewFileMode = std::filesystem::perms(0644);
constexpr size_t kShownBytes = 64;

// sonvik-music writing `target`, under the file size limit when `limited`.
ProgramResult Music(const std::string& target, bool limited) {
  const std::string limit = limited ? "ulimit -f " + std::to_string(kFileSizeLimitBlocks) : "true";
  return RunProgram({"/bin/sh", "-c",
                     std::string("umask ") + kUmask + " && " + limit + " && exec \"$0\" \"$1\" " +
                         std::to_string(kSeconds),
                     SONVIK_MUSIC_PATH, target});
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
  // The child starts with this process's dispositions when they ignore a signal.
  (void)std::signal(SIGXFSZ, SIG_DFL);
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
        }
      }
      const ProgramResult result = Music(folder / "m.wav", limited);
      if (limited) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "sonvik-music: cannot write " + (folder / "m.wav") + "\n");
        EXPECT_EQ(Entries(folder.Path()), c.before);
      } else {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Entries(folder.Path()), c.written);
      }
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
