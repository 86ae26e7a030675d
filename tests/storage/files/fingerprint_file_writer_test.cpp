#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sonvik/time_stamp.h"
#include "storage/files/fingerprint_file_writer_factory.h"
#include "tests/support/process/as_user.h"
#include "tests/support/process/run_program.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/storage/fp_file_reader.h"

namespace sonvik {
namespace {

std::vector<uint32_t> SubFingerprints(size_t count) {
  std::vector<uint32_t> words(count);
  uint32_t state = 7;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    words[i] = i == 0 ? state : words[i - 1] ^ (1u << (state >> 27));
  }
  return words;
}

class FileWriterTest : public ::testing::Test {
 protected:
  ~FileWriterTest() override {
    TimeStamp::Destroy(start_);
    DestroyFingerprintFileWriter(writer_);
  }

  CFingerprintFileWriter* writer_ = CreateFingerprintFileWriter();
  TimeStamp* start_ = TimeStamp::Create(2024, 1, 31, 23, 59, 59, 9);
  test::ScratchDirectory directory_;
};

TEST_F(FileWriterTest, WholeBlocksWithTheStreamsTiming) {
  struct Case {
    size_t bytes;
    int32_t blockLength;
    size_t blocks;
    uint32_t headerBlockLength;
    double span;
    int addedMilliseconds;
  };
  const Case cases[] = {
      {512 * 4, 3, 2, 3, 256 * static_cast<double>(static_cast<float>(64 / 5512.5)), 197},
      {600 * 4, 3, 2, 3, 256 * static_cast<double>(static_cast<float>(64 / 5512.5)), 197},
      {600 * 4 + 3, 6, 2, 6, 256 * static_cast<double>(static_cast<float>(128 / 5512.5)), 394},
      {768 * 4, 5, 3, 6, 256 * static_cast<double>(static_cast<float>(128 / 5512.5)), 394},
      {256 * 4, -1, 1, 6, 256 * static_cast<double>(static_cast<float>(128 / 5512.5)), 394},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> words = SubFingerprints(c.bytes / 4 + 1);
    const std::string path = directory_ / "song.fp";
    ASSERT_EQ(writer_->Write(words.data(), static_cast<uint32_t>(c.bytes), c.blockLength,
                             path.c_str(), start_, "stream one"),
              kFileWriterOk);
    const test::FpFile file = test::ReadFpFile(path);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.name, "stream one");
    EXPECT_EQ(file.blockLength, c.headerBlockLength);
    EXPECT_DOUBLE_EQ(file.span, c.span);
    EXPECT_NEAR(file.span, c.headerBlockLength == 3 ? 2.972154 : 5.944308, 1e-6);
    // 23:59:59.900 plus the first sub-fingerprint's time, which may leave the day.
    EXPECT_EQ(file.year, 2024);
    EXPECT_EQ(file.day, 31);
    EXPECT_EQ(file.hours * 3600000 + file.minutes * 60000 + file.seconds * 1000 + file.milliseconds,
              86399900 + c.addedMilliseconds);
    ASSERT_EQ(file.blocks.size(), c.blocks) << c.bytes << " bytes";
    for (size_t b = 0; b < c.blocks; ++b) {
      EXPECT_EQ(std::memcmp(file.blocks[b].words, words.data() + 256 * b, 1024), 0);
      for (int i = 256; i < 512; ++i) ASSERT_EQ(file.blocks[b].words[i], 0u);
      EXPECT_EQ(file.blocks[b].extraValue, 0xFFFFFFFFu);
    }
  }
}

// Each entry of `folder` with its contents.
std::map<std::string, std::string> Entries(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    entries[entry.path().filename().string()] =
        test::ScratchDirectory::ReadFile(entry.path().string());
  }
  return entries;
}

std::filesystem::perms Mode(const std::string& path) {
  return std::filesystem::status(path).permissions();
}

TEST_F(FileWriterTest, LessThanOneBlockWritesNoFile) {
  const std::vector<uint32_t> words = SubFingerprints(256);
  const std::string path = directory_ / "none.fp";
  for (uint32_t bytes : {0u, 1020u, 1023u}) {
    EXPECT_EQ(writer_->Write(words.data(), bytes, 3, path.c_str(), "s"), kFileWriterOk);
    EXPECT_FALSE(std::filesystem::exists(path)) << bytes;
  }
  // Nor does it touch a file that stands there.
  directory_.WriteFile("old.fp", "old");
  EXPECT_EQ(writer_->Write(words.data(), 1020, 3, (directory_ / "old.fp").c_str(), "s"),
            kFileWriterOk);
  EXPECT_EQ(Entries(directory_.Path()), (std::map<std::string, std::string>{{"old.fp", "old"}}));
}

TEST_F(FileWriterTest, WithoutAStartTimeTheYearIsOne) {
  const std::vector<uint32_t> words = SubFingerprints(256);
  const std::string path = directory_ / "plain.fp";
  ASSERT_EQ(writer_->Write(words.data(), 1024, 3, path.c_str(), ""), kFileWriterOk);
  const test::FpFile file = test::ReadFpFile(path);
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.name, "");
  EXPECT_EQ(file.year, 1);
  EXPECT_EQ(file.month, 1);
  EXPECT_EQ(file.day, 1);
  EXPECT_EQ(file.milliseconds, 197);
}

TEST_F(FileWriterTest, FilesThatCannotBeWrittenAreReported) {
  const std::vector<uint32_t> words = SubFingerprints(1024);
  const std::string missing = directory_ / "missing/song.fp";
  EXPECT_EQ(writer_->Write(words.data(), 4096, 3, missing.c_str(), start_, "s"),
            kFileWriterIoError);
  EXPECT_FALSE(std::filesystem::exists(directory_ / "missing"));
  // A name under a file can be neither created nor given a file beside it.
  directory_.WriteFile("plain", "plain");
  const std::string underAFile = directory_ / "plain/song.fp";
  EXPECT_EQ(writer_->Write(words.data(), 4096, 3, underAFile.c_str(), start_, "s"),
            kFileWriterIoError);
  EXPECT_EQ(Entries(directory_.Path()), (std::map<std::string, std::string>{{"plain", "plain"}}));
  // A device is written in place, as it stands.
  EXPECT_EQ(writer_->Write(words.data(), 4096, 3, "/dev/full", start_, "s"), kFileWriterIoError);
  EXPECT_EQ(writer_->Write(words.data(), 4096, 6, "/dev/full", "s"), kFileWriterIoError);
  EXPECT_EQ(writer_->Write(words.data(), 4096, 3, "/dev/null", "s"), kFileWriterOk);
}

// A file that the writer replaces keeps its permission bits, whatever the umask; a new one gets
// those of any new file. A link is followed, and the file it names replaced.
TEST_F(FileWriterTest, AReplacedFileKeepsItsMode) {
  namespace fs = std::filesystem;
  const std::vector<uint32_t> words = SubFingerprints(512);
  const std::string expected = directory_ / "expected.fp";
  ASSERT_EQ(writer_->Write(words.data(), 2048, 3, expected.c_str(), "new"), kFileWriterOk);
  const std::string newBytes = test::ScratchDirectory::ReadFile(expected);
  struct Case {
    const char* name;
    bool exists;
    bool throughALink;
    fs::perms before;
    mode_t umask;
    fs::perms after;
  };
  const Case cases[] = {
      {"a new file", false, false, fs::perms::none, 022, fs::perms(0644)},
      {"a new file under another umask", false, false, fs::perms::none, 077, fs::perms(0600)},
      {"a file of 0600", true, false, fs::perms(0600), 022, fs::perms(0600)},
      {"a file of 0640", true, false, fs::perms(0640), 077, fs::perms(0640)},
      {"a file of 0444", true, false, fs::perms(0444), 022, fs::perms(0444)},
      {"a link to a file of 0640", true, true, fs::perms(0640), 022, fs::perms(0640)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory folder;
    const std::string file = folder / "song.fp";
    if (c.exists) {
      folder.WriteFile("song.fp", "old");
      fs::permissions(file, c.before);
    }
    const std::string target = c.throughALink ? folder / "link.fp" : file;
    if (c.throughALink) fs::create_symlink("song.fp", target);
    const mode_t previous = umask(c.umask);
    const uint32_t code = writer_->Write(words.data(), 2048, 3, target.c_str(), "new");
    umask(previous);
    ASSERT_EQ(code, kFileWriterOk);
    EXPECT_EQ(test::ScratchDirectory::ReadFile(file), newBytes);
    EXPECT_EQ(Mode(file), c.after);
    if (c.throughALink) {
      EXPECT_TRUE(fs::is_symlink(target));
    }
    EXPECT_EQ(Entries(folder.Path()).size(), c.throughALink ? 2u : 1u) << "nothing else is left";
  }
}

// What writing the file in place gave its caller holds though the file is replaced whole: a file
// that the caller may not write is refused and kept; one of another user keeps its owner and
// group where the writer may set them; a link that names no file yet makes that file and stays;
// and any name that the folder takes works, whether made or replaced.
TEST_F(FileWriterTest, AReplacementKeepsWhatAWriteInPlaceGave) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
  const std::vector<uint32_t> words = SubFingerprints(512);
  const std::string expected = directory_ / "expected.fp";
  ASSERT_EQ(writer_->Write(words.data(), 2048, 3, expected.c_str(), "new"), kFileWriterOk);
  const std::string newBytes = test::ScratchDirectory::ReadFile(expected);
  const test::UserIds root{0, 0, {}};
  const test::UserIds nobody{test::kNobody, test::kNoGroup, {}};
  struct Case {
    const char* name;
    test::UserIds writer;
    std::string target;  ///< written to; "song.fp" stands for the file that the case looks at
    bool exists;         ///< "song.fp" holds "old", nobody's, of mode 0444 or 0640 below
    fs::perms mode;
    uint32_t code;
  };
  const std::string longName(255, 'n');
  const Case cases[] = {
      {"nobody's own read-only file, as nobody", nobody, "song.fp", true, fs::perms(0444),
       kFileWriterIoError},
      {"nobody's file, as root", root, "song.fp", true, fs::perms(0640), kFileWriterOk},
      {"a link that names no file yet", root, "link.fp", false, fs::perms(0644), kFileWriterOk},
      {"a name of 255 bytes, made", root, longName, false, fs::perms(0644), kFileWriterOk},
      {"a name of 255 bytes, replaced", root, longName, true, fs::perms(0640), kFileWriterOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const bool linked = c.target == "link.fp";
    const std::string file = folder / (linked ? "song.fp" : c.target);
    const std::string target = folder / c.target;
    if (linked) fs::create_symlink("song.fp", target);
    if (c.exists) {
      folder.WriteFile(fs::path(file).filename().string(), "old");
      ASSERT_EQ(chown(file.c_str(), test::kNobody, test::kNoGroup), 0);
      fs::permissions(file, c.mode);
    }
    const mode_t previous = umask(022);
    const int code = test::RunAsUser(c.writer, [&] {
      return static_cast<int>(writer_->Write(words.data(), 2048, 3, target.c_str(), "new"));
    });
    umask(previous);
    EXPECT_EQ(code, static_cast<int>(c.code));
    const bool replaced = c.code == kFileWriterOk;
    const std::string bytes = test::ScratchDirectory::ReadFile(file);
    EXPECT_TRUE(bytes == (replaced ? newBytes : "old")) << "it holds " << bytes.size() << " bytes";
    EXPECT_EQ(Mode(file), c.mode);
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.exists ? test::kNobody : c.writer.user);
    EXPECT_EQ(status.st_gid, c.exists ? test::kNoGroup : c.writer.group);
    EXPECT_EQ(fs::is_symlink(target), linked);
    EXPECT_EQ(Entries(folder.Path()).size(), linked ? 2u : 1u) << "nothing else is left";
  }
}

constexpr const char* kFullDiskTarget = "SONVIK_TEST_FP_TARGET";
constexpr const char* kFullDiskRoom = "SONVIK_TEST_FP_ROOM";
constexpr const char* kFullDiskResult = "SONVIK_TEST_FP_RESULT";
// Sub-fingerprints of the file that a write under a file size limit puts in place of the old one.
constexpr uint32_t kNewFileWords = 40 * 256;

// The child's body: writes kNewFileWords sub-fingerprints to the file kFullDiskTarget with room
// for kFullDiskRoom bytes in any file, as a file size limit gives it with SIGXFSZ ignored, the way
// a full disk refuses a write, and expects the result kFullDiskResult.
TEST(FileWriterFullDiskTest, DISABLED_WritesWithLittleRoom) {
  const char* target = std::getenv(kFullDiskTarget);
  const char* room = std::getenv(kFullDiskRoom);
  const char* result = std::getenv(kFullDiskResult);
  ASSERT_TRUE(target != nullptr && room != nullptr && result != nullptr);
  ASSERT_NE(std::signal(SIGXFSZ, SIG_IGN), SIG_ERR);
  const std::vector<uint32_t> words = SubFingerprints(kNewFileWords);
  CFingerprintFileWriter* writer = CreateFingerprintFileWriter();
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlim_t unlimited = limit.rlim_cur;
  limit.rlim_cur = std::strtoull(room, nullptr, 10);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const uint32_t code = writer->Write(words.data(), kNewFileWords * 4, 3, target, "new");
  // What this process prints goes to a file too.
  limit.rlim_cur = unlimited;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  DestroyFingerprintFileWriter(writer);
  EXPECT_EQ(code, std::strtoul(result, nullptr, 10));
}

// A write that runs out of room, in the header, in the blocks or in the last words, reports an
// I/O error and leaves the file it was to replace as it was, and nothing else; with just enough
// room the new file takes its place, with its mode.
TEST(FileWriterFullDiskTest, AWriteThatRunsOutOfRoomLeavesTheOldFileAsItWas) {
  CFingerprintFileWriter* writer = CreateFingerprintFileWriter();
  const std::vector<uint32_t> newWords = SubFingerprints(kNewFileWords);
  const test::ScratchDirectory sizing;
  const std::string whole = sizing / "new.fp";
  ASSERT_EQ(writer->Write(newWords.data(), kNewFileWords * 4, 3, whole.c_str(), "new"),
            kFileWriterOk);
  const std::string newBytes = test::ScratchDirectory::ReadFile(whole);
  const size_t size = newBytes.size();
  const std::vector<uint32_t> oldWords = SubFingerprints(256);
  for (const size_t room : {size_t{0}, size_t{30}, size / 2, size - 1, size}) {
    SCOPED_TRACE(std::to_string(room) + " bytes of room for " + std::to_string(size));
    const test::ScratchDirectory folder;
    const std::string path = folder / "song.fp";
    ASSERT_EQ(writer->Write(oldWords.data(), 1024, 3, path.c_str(), "old"), kFileWriterOk);
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    const std::string oldBytes = test::ScratchDirectory::ReadFile(path);

    const bool fits = room == size;
    const test::ProgramResult child =
        test::RunDisabledTestInChild("FileWriterFullDiskTest.DISABLED_WritesWithLittleRoom",
                                     {std::string(kFullDiskTarget) + "=" + path,
                                      std::string(kFullDiskRoom) + "=" + std::to_string(room),
                                      std::string(kFullDiskResult) + "=" + (fits ? "0" : "1")});
    EXPECT_EQ(child.status, 0) << child.out << child.err;
    const std::map<std::string, std::string> entries = Entries(folder.Path());
    ASSERT_EQ(entries.size(), 1u) << "nothing but the file is left";
    EXPECT_TRUE(entries.begin()->second == (fits ? newBytes : oldBytes))
        << entries.begin()->first << " holds " << entries.begin()->second.size() << " bytes";
    EXPECT_EQ(Mode(path), std::filesystem::perms(0640));
  }
  DestroyFingerprintFileWriter(writer);
}

TEST(FileWriterFactoryTest, MakesDestroysAndNamesItsCodes) {
  CFingerprintFileWriter* writer = CreateFingerprintFileWriter();
  ASSERT_NE(writer, nullptr);
  EXPECT_STREQ(writer->GetErrorText(0), "success");
  EXPECT_STREQ(writer->GetErrorText(1), "I/O Error");
  EXPECT_STREQ(writer->GetErrorText(2), "an undefined error occurred");
  DestroyFingerprintFileWriter(writer);
  EXPECT_EQ(writer, nullptr);
  DestroyFingerprintFileWriter(writer);
  EXPECT_EQ(writer, nullptr);
}

}  // namespace
}  // namespace sonvik
