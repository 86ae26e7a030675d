#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sonvik/time_stamp.h"
#include "storage/files/fingerprint_file_writer_factory.h"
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

TEST_F(FileWriterTest, LessThanOneBlockWritesNoFile) {
  const std::vector<uint32_t> words = SubFingerprints(256);
  const std::string path = directory_ / "none.fp";
  for (uint32_t bytes : {0u, 1020u, 1023u}) {
    EXPECT_EQ(writer_->Write(words.data(), bytes, 3, path.c_str(), "s"), kFileWriterOk);
    EXPECT_FALSE(std::filesystem::exists(path)) << bytes;
  }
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
  EXPECT_EQ(writer_->Write(words.data(), 4096, 3, "/dev/full", start_, "s"), kFileWriterIoError);
  EXPECT_EQ(writer_->Write(words.data(), 4096, 6, "/dev/full", "s"), kFileWriterIoError);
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
