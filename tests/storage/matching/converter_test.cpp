/*
 * Checks the path from compressed record to database fingerprint, and the sub-sampling step by
 * itself. Word streams are compressed into a Record, whose borrowed view goes through the
 * converter into an output that the fixture keeps between calls, so one test can see both replaced
 * and untouched results. Header words are patched in place to build records the compressor would
 * not produce. Streams are compared as 32-bit words, while their lengths are in bytes. The last
 * tests call the factory functions and the sub-sampler directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fingerprint/coding/fingerprint_compressor.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "storage/matching/database_fingerprint.h"
#include "storage/matching/fingerprint_converter_factory.h"
#include "storage/matching/fingerprint_sub_sampler.h"
#include "tests/storage/matching/word_streams.h"

namespace sonvik {
namespace {

// A compressed record of the two streams, owned by the test.
struct Record {
  Record(const std::vector<uint32_t>& threeSecond, const std::vector<uint32_t>& sixSecond,
         float duration = 0.0f) {
    CFingerprintCompressor compressor;
    CCompressedFingerprint lent;
    compressor.Compress(threeSecond, sixSecond, lent);
    // The bytes are copied while the local compressor is still alive; nothing here frees
    // `lent.data`.
    bytes.assign(lent.data, lent.data + lent.length);
    this->duration = duration;
  }
  // The view points into `bytes`, so it is valid only while this Record lives and its vector is
  // not resized. The const_cast is needed because the record's data pointer is not const.
  CCompressedFingerprint View() const {
    CCompressedFingerprint record;
    record.data = const_cast<uint8_t*>(bytes.data());
    record.length = static_cast<uint32_t>(bytes.size());
    record.duration = duration;
    return record;
  }
  void SetWord(int index, uint32_t value) { std::memcpy(bytes.data() + 4 * index, &value, 4); }
  uint32_t GetWord(int index) const {
    uint32_t value;
    std::memcpy(&value, bytes.data() + 4 * index, 4);
    return value;
  }

  std::vector<uint8_t> bytes;
  float duration = 0.0f;
};

// A record with an empty 3-second stream, which the compressor does not make: the header, then
// `six` coded from the first word after it.
Record SixSecondOnly(const std::vector<uint32_t>& six) {
  // The words are first coded as the 3-second stream and relabelled below. An empty input still
  // needs a header, so one dummy word is coded and its codes are cut off afterwards.
  Record record(six.empty() ? test::DistinctWords(1, 1) : six, {});
  // Word 5 is where the second stream starts, so cutting there keeps the header and the first
  // stream's codes.
  const uint32_t end = six.empty() ? 7 : record.GetWord(5);
  record.bytes.resize(end * 4);
  // Moves the codes to the second stream by changing the header alone. For 40 words, word 4
  // becomes 0, word 5 becomes 7 and word 6 becomes 40.
  record.SetWord(4, 0);
  record.SetWord(5, 7);
  record.SetWord(6, static_cast<uint32_t>(six.size()));
  return record;
}

class ConverterTest : public ::testing::Test {
 protected:
  ~ConverterTest() override { DestroyFingerprintConverter(converter_); }

  uint32_t Convert(const Record& record, uint32_t rate) {
    return converter_->Convert(record.View(), rate, out_);
  }

  // Made anew for each test and released by the fixture's destructor.
  CFingerprintConverter* converter_ = CreateFingerprintConverter();
  CDatabaseFingerprint out_;
};

TEST_F(ConverterTest, EveryFourthOrEverySubFingerprint) {
  const std::vector<uint32_t> three = test::DistinctWords(103, 1);
  const std::vector<uint32_t> six = test::DistinctWords(50, 2);
  const Record record(three, six, 12.5f);

  ASSERT_EQ(Convert(record, 4), kConverterOk);
  EXPECT_EQ(test::Words(out_.threeSecondRaw, out_.threeSecondRawLength), three);
  EXPECT_EQ(test::Words(out_.sixSecondRaw, out_.sixSecondRawLength), six);
  std::vector<uint32_t> threeFourth;
  // Only whole groups of four contribute a word. Of 103 words, the last group starts at 96, since
  // 100 + 4 exceeds 103, which gives 25 words; 50 words give 12.
  for (size_t i = 0; i + 4 <= three.size(); i += 4) threeFourth.push_back(three[i]);
  std::vector<uint32_t> sixFourth;
  for (size_t i = 0; i + 4 <= six.size(); i += 4) sixFourth.push_back(six[i]);
  EXPECT_EQ(out_.threeSecondSubSampledLength, 25u * 4);
  EXPECT_EQ(test::Words(out_.threeSecondSubSampled, out_.threeSecondSubSampledLength), threeFourth);
  EXPECT_EQ(test::Words(out_.sixSecondSubSampled, out_.sixSecondSubSampledLength), sixFourth);
  EXPECT_EQ(out_.duration, 12.5f);

  ASSERT_EQ(Convert(record, 1), kConverterOk);
  EXPECT_EQ(test::Words(out_.threeSecondSubSampled, out_.threeSecondSubSampledLength), three);
  EXPECT_EQ(test::Words(out_.sixSecondSubSampled, out_.sixSecondSubSampledLength), six);
  EXPECT_NE(out_.threeSecondSubSampled, out_.threeSecondRaw) << "a copy of its own";
}

TEST_F(ConverterTest, OtherRatesAreRefused) {
  const Record record(test::DistinctWords(10, 1), {});
  for (uint32_t rate : {0u, 2u, 3u, 5u, 8u}) {
    // A marker that a successful conversion would overwrite.
    out_.duration = -1.0f;
    EXPECT_EQ(Convert(record, rate), kConverterIllegalSubSampleRate) << rate;
    EXPECT_EQ(out_.duration, -1.0f) << "out untouched";
  }
}

TEST_F(ConverterTest, DurationFromTheStreamWhenTheRecordHasNone) {
  // The constants are rounded to float before the double arithmetic, because the checks below
  // compare durations exactly.
  const double h3 = static_cast<float>(64 / 5512.5);
  const double o3 = static_cast<float>(1088 / 5512.5);
  const double h6 = static_cast<float>(128 / 5512.5);
  const double o6 = static_cast<float>(2176 / 5512.5);

  ASSERT_EQ(Convert(Record(test::DistinctWords(100, 3), test::DistinctWords(40, 4)), 4),
            kConverterOk);
  // The hop factor is the count less 1.5: 100 sub-fingerprints give 98.5 hops, about 1.1436 s,
  // plus twice 0.1974 s, about 1.5383 s.
  EXPECT_EQ(out_.duration, static_cast<float>(98.5 * h3 + 2 * o3));
  EXPECT_NEAR(out_.duration, 1.5383, 1e-4);

  // No 3-second stream: the 6-second stream's count with its own timing.
  ASSERT_EQ(Convert(SixSecondOnly(test::DistinctWords(40, 6)), 1), kConverterOk);
  EXPECT_EQ(out_.threeSecondRawLength, 0u);
  EXPECT_EQ(out_.sixSecondRawLength, 160u);
  EXPECT_EQ(out_.duration, static_cast<float>(38.5 * h6 + 2 * o6));

  ASSERT_EQ(Convert(SixSecondOnly({}), 1), kConverterOk);
  EXPECT_EQ(out_.duration, 0.0f) << "no sub-fingerprints at all";
}

TEST_F(ConverterTest, RefusedRecordsAndTheConsoleLine) {
  const Record good(test::DistinctWords(300, 7), test::DistinctWords(150, 8));
  struct Case {
    const char* what;
    Record record;
    bool line;
  };
  Case cases[] = {{"first word", good, false},
                  {"second stream's offset", good, true},
                  {"record length", good, false}};
  cases[0].record.SetWord(0, 0x00010002);
  cases[1].record.SetWord(5, good.GetWord(5) + 1);
  // Four zero bytes at the end leave the header and codes intact, so the record is refused for its
  // excess length alone.
  cases[2].record.bytes.insert(cases[2].record.bytes.end(), 4, 0);
  for (Case& c : cases) {
    // A good conversion first fills the output; it runs before the capture so that only the
    // refused record can contribute to `printed`.
    ASSERT_EQ(Convert(good, 4), kConverterOk);
    out_.duration = -1.0f;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Convert(c.record, 4), kConverterDecompressionFailed) << c.what;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.line ? "Something wrong with header\n" : "") << c.what;
    EXPECT_EQ(out_.duration, -1.0f) << c.what;
  }
  // After a failure the converter works as before.
  ASSERT_EQ(Convert(good, 1), kConverterOk);
  EXPECT_EQ(out_.threeSecondRawLength, 1200u);
}

TEST(ConverterFactoryTest, MakesDestroysAndNamesItsCodes) {
  CFingerprintConverter* converter = CreateFingerprintConverter();
  ASSERT_NE(converter, nullptr);
  EXPECT_STREQ(converter->GetErrorText(0), "success");
  EXPECT_STREQ(converter->GetErrorText(1), "decompression of fingerprint data failed");
  EXPECT_STREQ(converter->GetErrorText(2),
               "an illegal or unsupported subsample rate was specified");
  EXPECT_STREQ(converter->GetErrorText(3), "an undefined error occurred");
  DestroyFingerprintConverter(converter);
  EXPECT_EQ(converter, nullptr);
  // Destroying resets the caller's pointer to null, and a second call with that null pointer is
  // accepted.
  DestroyFingerprintConverter(converter);
  EXPECT_EQ(converter, nullptr);
}

TEST(SubSamplerTest, KeepsEveryStepAndDropsTheRest) {
  // Ten words at an odd address, step 4: words 0 and 4.
  std::vector<uint8_t> bytes(1 + 40);
  const std::vector<uint32_t> words = test::DistinctWords(10, 9);
  std::memcpy(bytes.data() + 1, words.data(), 40);
  CFingerprintSubSampler subSampler;
  const uint8_t* three = nullptr;
  const uint8_t* six = nullptr;
  uint32_t threeLength = 99;
  uint32_t sixLength = 99;
  // The last two arguments are numerator and denominator, so 1 and 4 mean a step of 4. Word 8 is
  // dropped because its group would need words up to 11.
  ASSERT_TRUE(subSampler.Init(bytes.data() + 1, 40, three, threeLength, bytes.data() + 1, 39, six,
                              sixLength, 1, 4));
  EXPECT_EQ(test::Words(three, threeLength), (std::vector<uint32_t>{words[0], words[4]}));
  EXPECT_EQ(test::Words(six, sixLength), (std::vector<uint32_t>{words[0], words[4]}))
      << "39 bytes hold 9 whole words";

  // The step is denominator / numerator, truncated.
  ASSERT_TRUE(
      subSampler.Init(bytes.data() + 1, 40, three, threeLength, nullptr, 0, six, sixLength, 2, 7));
  // 7 / 2 truncates to 3. Groups start at 0, 3 and 6; one starting at 9 would run past the tenth
  // word.
  EXPECT_EQ(test::Words(three, threeLength), (std::vector<uint32_t>{words[0], words[3], words[6]}));
  EXPECT_EQ(sixLength, 0u);
}

TEST(SubSamplerTest, NumeratorOutsideOneToDenominatorIsRefused) {
  const std::vector<uint32_t> words = test::DistinctWords(8, 1);
  const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
  CFingerprintSubSampler subSampler;
  const uint8_t* three = nullptr;
  const uint8_t* six = nullptr;
  uint32_t threeLength = 0;
  uint32_t sixLength = 0;
  // Zero and negative numerators, a numerator above the denominator, and zero and negative
  // denominators.
  const int32_t refused[][2] = {{0, 4}, {-1, 4}, {5, 4}, {1, 0}, {1, -4}};
  for (const auto& rate : refused) {
    EXPECT_FALSE(
        subSampler.Init(bytes, 32, three, threeLength, bytes, 32, six, sixLength, rate[0], rate[1]))
        << rate[0] << "/" << rate[1];
    EXPECT_EQ(three, nullptr);
  }
  // Equal numerator and denominator are the upper limit: step 1 keeps all 8 words, 32 bytes.
  EXPECT_TRUE(subSampler.Init(bytes, 32, three, threeLength, bytes, 32, six, sixLength, 4, 4));
  EXPECT_EQ(threeLength, 32u);
}

}  // namespace
}  // namespace sonvik
