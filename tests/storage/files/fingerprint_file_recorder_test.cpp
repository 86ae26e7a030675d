/*
 * Drives the recorder with generated blocks and reads the files it leaves back with ReadFpFile.
 * The first block written creates the file; a full block count, Flush, Close or the recorder's
 * destruction finishes it, and all but the last of these announce it to the progress listener.
 * Events logs the listener calls and NameSink stands in for the next stage, which receives the
 * path of a finished file. Settings have to be made while the recorder is closed. A file that
 * could not be finished is not announced or passed on.
 */
#include "storage/files/fingerprint_file_recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/streams/memory_writer.h"
#include "storage/blocks/fingerprint_block.h"
#include "storage/files/file_open_failed_listener.h"
#include "storage/files/file_progress_listener.h"
#include "storage/files/fingerprint_file_header.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/storage/fp_file_reader.h"

namespace sonvik {
namespace {

using test::FpFile;
using test::ReadFpFile;

// Generated file names carry this moment: stream id "abc" gives abc_2024-01-31_10-00-00.fp.
const CDateTime kMoment(2024, 1, 31, CTimeOfDay(10, 0, 0, 0));

// Words 0-255 walk like sub-fingerprints; words 256-511 hold something too, which the stream
// codes as a second run.
CFingerprintBlock MakeBlock(uint32_t seed, const std::string& streamId = "abc") {
  CFingerprintBlock block;
  // Unsigned arithmetic wraps at 2^32, so a seed gives the same block each time and a test can
  // make it again for comparison instead of keeping it.
  uint32_t state = seed * 2654435761u + 1;
  for (int i = 0; i < 512; ++i) {
    state = state * 1664525u + 1013904223u;
    // The top five bits of the state, 0 to 31, choose the single bit in which a word differs from
    // the one before it. Words 0 and 256 start from the state itself.
    block.words[i] = i % 256 == 0 ? state : block.words[i - 1] ^ (1u << (state >> 27));
  }
  block.streamId = streamId;
  block.timeStamp = kMoment;
  block.span = 2.972154;
  // Seeds below 5 give a negative value, such as -4 for seed 1, so the sign bit is tested too.
  block.extraValue = static_cast<int32_t>(seed) - 5;
  return block;
}

void ExpectBlock(const test::FpBlock& read, const CFingerprintBlock& written) {
  EXPECT_EQ(std::memcmp(read.words, written.words, sizeof read.words), 0);
  // The reader returns the raw 32 bits, so -4 is expected as 4294967292.
  EXPECT_EQ(read.extraValue, static_cast<uint32_t>(written.extraValue));
}

// The padding and the extra word after the last block: the rest of the partial word and 32 bits.
void ExpectTail(const FpFile& file) {
  const int64_t partial = file.streamBits % 32;
  // A stream of 100 bits has 4 in its last word, so 28 bits of padding and the extra 32 make 60. A
  // stream that ends on a word boundary has no tail.
  EXPECT_EQ(file.tailBits, partial == 0 ? 0 : 64 - partial);
  EXPECT_TRUE(file.tailIsZero);
}

// Both listener interfaces write to one log, so a test can check the order of calls across them.
class Events : public CFileProgressListener, public CFileOpenFailedListener {
 public:
  void FileFinished(const char* fileName) override { log.push_back("finished " + Base(fileName)); }
  void Progress(float percent) override { log.push_back("progress " + std::to_string(percent)); }
  void FileOpenFailed(const char* fileName) override { log.push_back("failed " + Base(fileName)); }

  // The scratch directory is left out of the log, so expected entries need only the file name.
  static std::string Base(const char* path) {
    return std::filesystem::path(path).filename().string();
  }
  std::vector<std::string> log;
};

// Uses the same conversion as the listener above, so 50 becomes "50.000000" in both and the texts
// can be compared.
std::string Progress(float percent) {
  return "progress " + std::to_string(percent);
}

class NameSink : public CSinkStage<std::string> {
 public:
  int32_t OnWrite(const std::string& fileName) override {
    names.push_back(fileName);
    return kStageOk;
  }
  int32_t OnFlush() override {
    ++flushes;
    return kStageOk;
  }
  std::vector<std::string> names;
  int flushes = 0;
};

class RecorderTest : public ::testing::Test {
 protected:
  RecorderTest() : recorder_(directory_.Path().string(), 3, 0) {
    recorder_.SetNext(&sink_);
    // Files are dated from their blocks, which makes the generated names predictable.
    recorder_.SetUseCurrentTime(false);
    recorder_.SetProgressListener(&events_);
    recorder_.SetOpenFailedListener(&events_);
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScratchDirectory directory_;
  NameSink sink_;
  Events events_;
  // Declared last, so it is destroyed first: its destructor may still complete a file in
  // directory_, and it holds pointers to sink_ and events_.
  CFingerprintFileRecorder recorder_;
};

TEST_F(RecorderTest, FixedNameTakesEveryBlockAndEndsWithTheExtraWord) {
  const std::string path = directory_ / "fixed.fp";
  ASSERT_EQ(recorder_.SetFileName(path), kStageOk);
  ASSERT_EQ(recorder_.Open(), kStageOk);
  const CFingerprintBlock blocks[] = {MakeBlock(1), MakeBlock(2), MakeBlock(3)};
  for (const CFingerprintBlock& block : blocks) ASSERT_EQ(recorder_.Write(block), kStageOk);
  // Flushed after every block: the header and the whole words are on disk already.
  const size_t beforeClose = std::filesystem::file_size(path);
  // A path goes to the next stage only when its file is finished, not when it is created.
  EXPECT_TRUE(sink_.names.empty());

  ASSERT_EQ(recorder_.Close(), kStageOk);
  const FpFile file = ReadFpFile(path);
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.name, "abc");
  EXPECT_EQ(file.codeTableId, 0x651851FAu);
  EXPECT_EQ(file.blockLength, 3u);
  EXPECT_EQ(file.year, 2024);
  EXPECT_EQ(file.month, 1);
  EXPECT_EQ(file.day, 31);
  EXPECT_EQ(file.hours, 10);
  EXPECT_EQ(file.span, 2.972154);
  ASSERT_EQ(file.blocks.size(), 3u);
  for (int i = 0; i < 3; ++i) ExpectBlock(file.blocks[i], blocks[i]);
  ExpectTail(file);
  // Only whole 32-bit words were on disk before Close. A stream of 100 bits would have had 3
  // words, 12 bytes, after the header, with the last 4 bits still held back.
  EXPECT_EQ(beforeClose, file.headerBytes + static_cast<size_t>(file.streamBits / 32) * 4);
  EXPECT_EQ(sink_.names, std::vector<std::string>{path});
  // No progress entries appear, because no number of blocks per file was set to measure against.
  EXPECT_EQ(events_.log, (std::vector<std::string>{"finished fixed.fp"}));
}

TEST_F(RecorderTest, HeaderIsWrittenWithTheStreamEncoding) {
  const std::string path = directory_ / "header.fp";
  recorder_.SetFileName(path);
  recorder_.Open();
  CFingerprintBlock block = MakeBlock(1, "station 7");
  // Each part of the date and time has a different value, so swapped fields would show.
  block.timeStamp = CDateTime(2005, 3, 7, CTimeOfDay(14, 5, 9, 250));
  ASSERT_EQ(recorder_.Write(block), kStageOk);
  recorder_.Close();

  CFingerprintFileHeader header;
  header.SetName("station 7");
  header.SetDateTime(block.timeStamp);
  header.SetSpan(block.span);
  header.SetBlockLength(3);
  CMemoryWriter memory;
  header.Serialize(memory);
  const std::string bytes = test::ScratchDirectory::ReadFile(path);
  // Also keeps the comparison below inside the bytes that were read.
  ASSERT_GT(bytes.size(), memory.GetLength());
  EXPECT_EQ(std::memcmp(bytes.data(), memory.GetBytes().data(), memory.GetLength()), 0);
  const FpFile file = ReadFpFile(path);
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.minutes, 5);
  EXPECT_EQ(file.seconds, 9);
  EXPECT_EQ(file.milliseconds, 250);
}

TEST_F(RecorderTest, GeneratedNamesRollOverAfterBlocksPerFile) {
  ASSERT_EQ(recorder_.SetBlocksPerFile(2), kStageOk);
  ASSERT_EQ(recorder_.Open(), kStageOk);
  std::vector<CFingerprintBlock> blocks;
  for (uint32_t i = 0; i < 5; ++i) blocks.push_back(MakeBlock(10 + i));
  for (const CFingerprintBlock& block : blocks) ASSERT_EQ(recorder_.Write(block), kStageOk);
  // Taken before Close, to separate what the blocks caused from what Close adds: progress 100 and
  // the end of the half-full third file.
  const std::vector<std::string> early = events_.log;
  ASSERT_EQ(recorder_.Close(), kStageOk);

  const std::string first = "abc_2024-01-31_10-00-00.fp";
  // Five blocks at two per file make files of 2, 2 and 1. All blocks have the same id and time, so
  // the generated names collide, and an underscore is added until the name is free.
  const std::vector<std::string> expected = {
      Progress(50), Progress(100), "finished " + first,
      Progress(50), Progress(100), "finished " + first + "_",
      Progress(50), Progress(100), "finished " + first + "__"};
  EXPECT_EQ(early, std::vector<std::string>(expected.begin(), expected.begin() + 7));
  EXPECT_EQ(events_.log, expected);
  EXPECT_EQ(Files(), (std::vector<std::string>{first, first + "_", first + "__"}));
  EXPECT_EQ(sink_.names, (std::vector<std::string>{directory_ / first, directory_ / (first + "_"),
                                                   directory_ / (first + "__")}));
  // Each file starts both coders afresh.
  for (int f = 0; f < 3; ++f) {
    const FpFile file = ReadFpFile(sink_.names[f]);
    ASSERT_TRUE(file.ok) << file.error;
    ASSERT_EQ(file.blocks.size(), f < 2 ? 2u : 1u);
    // File f starts at block 2 x f, so file 1 holds blocks 2 and 3.
    for (size_t i = 0; i < file.blocks.size(); ++i) ExpectBlock(file.blocks[i], blocks[2 * f + i]);
    ExpectTail(file);
  }
}

TEST_F(RecorderTest, GeneratedNamesNeverReplaceAFile) {
  const std::string first = "abc_2024-01-31_10-00-00.fp";
  directory_.WriteFile(first, "an earlier recording");
  ASSERT_EQ(recorder_.Open(), kStageOk);
  ASSERT_EQ(recorder_.Write(MakeBlock(1)), kStageOk);
  ASSERT_EQ(recorder_.Close(), kStageOk);
  // Close forgot the previous name, but the file it left stays too.
  ASSERT_EQ(recorder_.Open(), kStageOk);
  ASSERT_EQ(recorder_.Write(MakeBlock(2)), kStageOk);
  // Flush alone finishes the file: its block is read back below before Close is called.
  ASSERT_EQ(recorder_.Flush(), kStageOk);

  EXPECT_EQ(Files(), (std::vector<std::string>{first, first + "_", first + "__"}));
  EXPECT_EQ(test::ScratchDirectory::ReadFile(directory_ / first), "an earlier recording");
  ExpectBlock(ReadFpFile(directory_ / (first + "_")).blocks.at(0), MakeBlock(1));
  ExpectBlock(ReadFpFile(directory_ / (first + "__")).blocks.at(0), MakeBlock(2));
  // Only the explicit Flush is passed to the next stage; the earlier Close did not count as one.
  EXPECT_EQ(sink_.flushes, 1);

  // A fixed name does replace its file.
  recorder_.Close();
  recorder_.SetFileName(directory_ / first);
  recorder_.Open();
  ASSERT_EQ(recorder_.Write(MakeBlock(3)), kStageOk);
  recorder_.Close();
  ExpectBlock(ReadFpFile(directory_ / first).blocks.at(0), MakeBlock(3));
}

TEST_F(RecorderTest, StreamIdStaysInsideTheDirectory) {
  ASSERT_EQ(recorder_.Open(), kStageOk);
  // The zero is added as a character, since inside the literal it would end the string.
  const std::string hostile = std::string("../up\\and/") + '\0' + "x";
  ASSERT_EQ(recorder_.Write(MakeBlock(1, hostile)), kStageOk);
  ASSERT_EQ(recorder_.Close(), kStageOk);
  // Slash, backslash and zero each become one underscore, while dots stay. Without a separator the
  // leading ".." is just part of a file name.
  EXPECT_EQ(Files(), std::vector<std::string>{".._up_and__x_2024-01-31_10-00-00.fp"});
  const FpFile file = ReadFpFile(sink_.names.at(0));
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.name, hostile) << "the header keeps the true id";
}

TEST_F(RecorderTest, NameTooLongForItsBufferIsRefused) {
  ASSERT_EQ(recorder_.Open(), kStageOk);
  const std::string longId(511, 'n');
  EXPECT_EQ(recorder_.Write(MakeBlock(1, longId)), kRecorderFileError);
  ASSERT_EQ(events_.log.size(), 1u);
  // Tests only that the entry starts with these letters; the rest of the name is not compared.
  EXPECT_EQ(events_.log[0].rfind("failed n", 0), 0u);
  EXPECT_TRUE(Files().empty());

  // The longest name that fits is taken whole. A file name is at most 255 bytes, so the length
  // lies mostly in the directories.
  recorder_.Close();
  const std::string deep = directory_ / (std::string(200, 'd') + "/" + std::string(200, 'e'));
  std::filesystem::create_directories(deep);
  // Accepted only because the recorder was closed above.
  recorder_.SetDirectory(deep);
  recorder_.Open();
  // "/", "_", the date and ".fp" take 24 characters.
  const std::string fitting(kMaxRecordingNameLength - deep.size() - 24, 'f');
  // The 24 characters are 1 for "/", 1 for "_", 19 for 2024-01-31_10-00-00 and 3 for ".fp".
  EXPECT_EQ(recorder_.Write(MakeBlock(1, fitting)), kStageOk);
  recorder_.Close();
  ASSERT_EQ(sink_.names.size(), 1u);
  EXPECT_EQ(sink_.names[0].size(), kMaxRecordingNameLength);
  EXPECT_TRUE(std::filesystem::exists(sink_.names[0]));
}

TEST_F(RecorderTest, FileThatCannotBeCreated) {
  recorder_.SetDirectory(directory_ / "missing");
  // Open succeeds although the directory does not exist, because the file is created by the first
  // Write.
  ASSERT_EQ(recorder_.Open(), kStageOk);
  EXPECT_EQ(recorder_.Write(MakeBlock(1)), kRecorderFileError);
  EXPECT_EQ(events_.log, std::vector<std::string>{"failed abc_2024-01-31_10-00-00.fp"});
  // The failed file was never held, so Close has nothing to finish and reports no error.
  EXPECT_EQ(recorder_.Close(), kStageOk);
  EXPECT_TRUE(sink_.names.empty());
}

TEST_F(RecorderTest, FullDiskIsReportedAndTheFileNotAnnounced) {
  // This Linux device can be opened, but writes to it fail as on a full disk. The error therefore
  // comes from writing.
  ASSERT_EQ(recorder_.SetFileName("/dev/full"), kStageOk);
  ASSERT_EQ(recorder_.Open(), kStageOk);
  EXPECT_EQ(recorder_.Write(MakeBlock(1)), kRecorderFileError);
  EXPECT_EQ(recorder_.Close(), kStageOk) << "the failed file was given up already";
  EXPECT_TRUE(sink_.names.empty());
  // Nothing is logged, not even a failed open, since the open itself worked.
  EXPECT_TRUE(events_.log.empty());

  // The next block tries the file afresh, and fails the same way.
  recorder_.Open();
  EXPECT_EQ(recorder_.Write(MakeBlock(2)), kRecorderFileError);
  EXPECT_TRUE(events_.log.empty());
}

// Holds the size of files this process writes to `bytes` for its lifetime; writes beyond it fail
// (with EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered, because by default it ends the process.
  // Both settings apply to the whole process, so the object should live no longer than the writes
  // it is meant for.
  explicit FileSizeLimit(rlim_t bytes) : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft one
    // again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &previous_);
    EXPECT_NE(std::signal(SIGXFSZ, previousSignal_), SIG_ERR);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousSignal_)(int);
};

TEST_F(RecorderTest, FailureWhileFinishingAFileIsReported) {
  // With a limit per file nothing is flushed per block, so the failure shows when the file is
  // finished: by its last block, or by Close.
  recorder_.SetBlocksPerFile(2);
  ASSERT_EQ(recorder_.Open(), kStageOk);
  {
    // The header for "abc" takes 67 bytes, which leaves 33, too few for the blocks.
    const FileSizeLimit limit(100);
    // Succeeds because the data is still buffered and has not met the limit.
    EXPECT_EQ(recorder_.Write(MakeBlock(1)), kStageOk);
    EXPECT_EQ(recorder_.Write(MakeBlock(2)), kRecorderFileError);
    // The failure ended only the file it belonged to; this block starts another, which then fails
    // in Close.
    EXPECT_EQ(recorder_.Write(MakeBlock(3)), kStageOk);
    EXPECT_EQ(recorder_.Close(), kRecorderFileError);
  }
  EXPECT_TRUE(sink_.names.empty());
  // Progress 100 comes from the second block, counted before its file is finished. The Close that
  // fails adds no entry.
  EXPECT_EQ(events_.log, (std::vector<std::string>{Progress(50), Progress(100), Progress(50)}))
      << "no file announced";

  // Without the limit the next file is whole again.
  recorder_.Open();
  ASSERT_EQ(recorder_.Write(MakeBlock(4)), kStageOk);
  EXPECT_EQ(recorder_.Close(), kStageOk);
  ASSERT_EQ(sink_.names.size(), 1u);
  ExpectBlock(ReadFpFile(sink_.names[0]).blocks.at(0), MakeBlock(4));
}

TEST_F(RecorderTest, StateRules) {
  const std::string path = directory_ / "state.fp";
  recorder_.SetFileName(path);
  EXPECT_EQ(recorder_.Write(MakeBlock(1)), kStageWrongState);
  EXPECT_EQ(recorder_.Close(), kStageOk) << "nothing open: only resets";
  EXPECT_TRUE(sink_.names.empty());
  ASSERT_EQ(recorder_.Open(), kStageOk);
  // While the recorder is open, a second Open and each setter below are refused. The checks after
  // Close show that the refused values had no effect.
  EXPECT_EQ(recorder_.Open(), kStageWrongState);
  EXPECT_EQ(recorder_.SetBlockLength(6), kStageWrongState);
  EXPECT_EQ(recorder_.SetFileName(directory_ / "other.fp"), kStageWrongState);
  EXPECT_EQ(recorder_.SetDirectory(directory_.Path().string()), kStageWrongState);
  EXPECT_EQ(recorder_.SetBlocksPerFile(1), kStageWrongState);
  EXPECT_EQ(recorder_.SetUseCurrentTime(true), kStageWrongState);
  EXPECT_EQ(recorder_.SetProgressListener(nullptr), kStageWrongState);
  EXPECT_EQ(recorder_.SetOpenFailedListener(nullptr), kStageWrongState);
  ASSERT_EQ(recorder_.Write(MakeBlock(1)), kStageOk);
  recorder_.Close();
  const FpFile file = ReadFpFile(path);
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.blockLength, 3u);
  EXPECT_EQ(file.year, 2024) << "dated from the block";
  EXPECT_EQ(Files(), std::vector<std::string>{"state.fp"});
}

TEST_F(RecorderTest, CurrentTimeDatesTheFile) {
  recorder_.SetUseCurrentTime(true);
  // With one block per file, Write itself finishes the file, so its name is in the sink without a
  // Close.
  recorder_.SetBlocksPerFile(1);
  recorder_.Open();
  const CDateTime before = CDateTime::Now();
  ASSERT_EQ(recorder_.Write(MakeBlock(1)), kStageOk);
  const CDateTime after = CDateTime::Now();
  const FpFile file = ReadFpFile(sink_.names.at(0));
  ASSERT_TRUE(file.ok) << file.error;
  const CDateTime dated(file.year, file.month, file.day,
                        CTimeOfDay(file.hours, file.minutes, file.seconds, file.milliseconds));
  // The time lies between two readings of the clock around Write, so the test needs no exact
  // value.
  EXPECT_LE(before, dated);
  EXPECT_LE(dated, after);
}

TEST(RecorderWithoutNextStageTest, DestructionCompletesTheFileSilently) {
  test::ScratchDirectory directory;
  const std::string path = directory / "left.fp";
  Events events;
  {
    CFingerprintFileRecorder recorder(directory.Path().string(), 6, 0);
    recorder.SetFileName(path);
    recorder.SetProgressListener(&events);
    recorder.Open();
    // With no next stage to pass them to, Notify and Report still succeed.
    EXPECT_EQ(recorder.Notify(1, 2, 3, 4), kStageOk);
    EXPECT_EQ(recorder.Report(1, 2, 3), kStageOk);
    ASSERT_EQ(recorder.Write(MakeBlock(1)), kStageOk);
    // Finishes and announces the file with block 1. The next Write creates the same fixed name
    // again and replaces it.
    ASSERT_EQ(recorder.Flush(), kStageOk);
    ASSERT_EQ(recorder.Write(MakeBlock(2)), kStageOk);
  }
  EXPECT_EQ(events.log, std::vector<std::string>{"finished left.fp"}) << "only the Flush told";
  const FpFile file = ReadFpFile(path);
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.blockLength, 6u);
  // Only block 2 is left, completed by the destructor, which tells no listener.
  ASSERT_EQ(file.blocks.size(), 1u);
  ExpectBlock(file.blocks[0], MakeBlock(2));
  ExpectTail(file);
}

}  // namespace
}  // namespace sonvik
