/*
 * Runs audio through the generator facade into the database and checks what is stored. One test
 * fingerprints the same PCM with a plain generator and compares the result with what the proxy
 * reads back and with the columns themselves. The other walks the facade through its states: Start
 * opens a stream, Write feeds it, and FinishAndStore ends it even when the storing fails, so each
 * new attempt needs Start and the audio again.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <ctime>
#include <string>
#include <vector>

#include "fingerprint/fingerprint_generator_factory.h"
#include "storage/database/song_fingerprint_database_generator.h"
#include "storage/database/song_fingerprint_database_generator_factory.h"
#include "tests/storage/database/song_database_fixture.h"
#include "tests/support/audio/music.h"

namespace sonvik::test {
namespace {

// Song ids of this file.
constexpr uint64_t kAudioID = 5001;
// Kept apart from kAudioID because this test expects to find no row until its own store succeeds.
constexpr uint64_t kFailuresID = 5002;

constexpr uint32_t kSampleRate = 44100;
// 4410 frames are 0.1 s at 44100 Hz, so 20 s of audio take 200 Write calls.
constexpr uint32_t kChunkFrames = 4410;

std::vector<uint8_t> Music(double seconds) {
  MusicOptions options;
  options.channels = 1;
  options.seconds = seconds;
  options.seed = 11;
  return ToPcm16(MakeMusic(options));
}

// Feeds 16-bit mono PCM in chunks through `write`, which returns a result code.
template <typename Write>
void FeedAudio(const std::vector<uint8_t>& pcm, Write write) {
  // Mono 16-bit PCM has two bytes a frame, hence the division here and the offset 2 * first below.
  // The last chunk is shorter when the frames do not divide evenly: 10000 frames go out as 4410,
  // 4410 and 1180.
  const uint32_t frames = static_cast<uint32_t>(pcm.size() / 2);
  for (uint32_t first = 0; first < frames; first += kChunkFrames) {
    const uint32_t count = std::min(kChunkFrames, frames - first);
    // A failed assertion returns from FeedAudio alone; the calling test goes on.
    ASSERT_EQ(write(pcm.data() + 2 * first, count), 0);
  }
}

// A facade made by its factory and destroyed with it, for the length of a test.
class FacadeHandle {
 public:
  FacadeHandle() : facade_(CreateSongFingerprintDatabaseGenerator()) {}
  ~FacadeHandle() { DestroySongFingerprintDatabaseGenerator(facade_); }
  FacadeHandle(const FacadeHandle&) = delete;
  FacadeHandle& operator=(const FacadeHandle&) = delete;
  CSongFingerprintDatabaseGenerator* operator->() const { return facade_; }

  void Feed(const std::vector<uint8_t>& pcm) {
    FeedAudio(pcm, [this](const uint8_t* frames, uint32_t count) {
      return static_cast<int>(facade_->Write(frames, count, kSampleRate, 16, 1, 0));
    });
  }
  uint32_t Store(uint64_t id, int32_t& silence, int32_t rate = 4,
                 const char* password = kTestPassword) {
    CSongID songID = SongID(id);
    return facade_->FinishAndStore(kSongsDatabase, kTestUser, password, kTestServerAddress, songID,
                                   "an artist", "a title", "an album", "a supplier", false,
                                   &silence, rate);
  }

 private:
  CSongFingerprintDatabaseGenerator* facade_;
};

// Returns -1 if the text does not parse, which then fails the test's lower bound. The fields are
// taken as local time, so the comparison holds only when TimeEntered is in the time zone of the
// test process.
std::time_t LocalTimeOf(const std::string& text) {
  std::tm fields{};
  if (strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &fields) == nullptr) return -1;
  // -1 lets mktime work out whether daylight saving applies; the 0 left by the initializer would
  // put summer times off, by an hour in most zones.
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

using SongFacadeTest = SongDatabaseTest;

TEST_F(SongFacadeTest, AudioComesBackThroughTheProxyAsTheGeneratorMadeIt) {
  Forget({kAudioID});
  const std::vector<uint8_t> pcm = Music(20.0);

  // What the generator alone makes of the audio.
  CFingerprintGenerator* generator = CreateFingerprintGenerator();
  ASSERT_NE(generator, nullptr);
  ASSERT_EQ(generator->Start(), 0);
  FeedAudio(pcm, [generator](const uint8_t* frames, uint32_t count) {
    return generator->Write(frames, count, kSampleRate, 16, 1, 0);
  });
  CUncompressedFingerprint expected;
  ASSERT_EQ(generator->GetUncompressedFingerprint(expected), 0);
  DestroyFingerprintGenerator(generator);
  // Guards the comparisons below, which two empty streams would pass as well.
  ASSERT_GT(expected.GetThreeSecondLength(), 0u);

  FacadeHandle facade;
  ASSERT_EQ(facade->Start(), 0u);
  facade.Feed(pcm);
  // Differs from the -1 that a Store without a stream reports, so a result that was never written
  // would show.
  int32_t silence = -2;
  // The two clock readings enclose the store. They and the stored text are in whole seconds, so
  // the checks at the end accept equality on both sides.
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(facade.Store(kAudioID, silence), 0u);
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(silence, expected.GetSilencePercentage());

  ProxyHandle reader;
  ASSERT_EQ(reader.Open(), 0u);
  CUncompressedFingerprint streams;
  CSongMetaData texts;
  ASSERT_EQ(reader->Get(SongID(kAudioID), streams, texts), 0u);
  const std::string three = BytesOf(expected.GetThreeSecondData(), expected.GetThreeSecondLength());
  const std::string six = BytesOf(expected.GetSixSecondData(), expected.GetSixSecondLength());
  EXPECT_EQ(BytesOf(streams.GetThreeSecondData(), streams.GetThreeSecondLength()), three);
  EXPECT_EQ(BytesOf(streams.GetSixSecondData(), streams.GetSixSecondLength()), six);
  EXPECT_STREQ(texts.GetArtist(), "an artist");
  EXPECT_STREQ(texts.GetSupplier(), "a supplier");

  // The inner joins give a single row only if each of the three tables holds the song exactly
  // once.
  const std::vector<Row> rows = admin_->Query(
      "SELECT t.ThreeSecondFingerprint, s.SixSecondFingerprint, t.SubSampleRate, t.BlockLength, "
      "s.BlockLength, t.Version, s.Version, m.SongLength, m.TimeEntered FROM meta_data m JOIN "
      "threeseconds_data t USING (SongID) JOIN sixseconds_data s USING (SongID) WHERE SongID = " +
      std::to_string(kAudioID));
  ASSERT_EQ(rows.size(), 1u);
  const Row& row = rows[0];
  EXPECT_EQ(row[0], EveryFourthWord(three));
  EXPECT_EQ(row[1], EveryFourthWord(six));
  EXPECT_EQ(row[2], "4");
  EXPECT_EQ(row[3], "3");
  EXPECT_EQ(row[4], "6");
  EXPECT_EQ(row[5], "65537");
  EXPECT_EQ(row[6], "65537");
  // The first sub-fingerprint stands at (2048 / 2 + 64) / 5512.5 s, and each next one 64 / 5512.5
  // s later; the length reaches as far past the last as the first stands from the start.
  const double hop = static_cast<float>(64 / 5512.5);
  const double first = static_cast<float>(1088 / 5512.5);
  const uint32_t words = expected.GetThreeSecondLength() / 4;
  // With 101 words this is 100 x 0.01161 + 2 x 0.19737, about 1.5557 s. A NULL length falls back
  // to 0 and fails the comparison.
  EXPECT_NEAR(std::stod(row[7].value_or("0")), (words - 1.0) * hop + 2 * first, 1e-4);
  const std::time_t entered = LocalTimeOf(row[8].value_or(""));
  EXPECT_GE(entered, before);
  EXPECT_LE(entered, after);
}

TEST_F(SongFacadeTest, FailuresEndTheStreamAndLeaveNoRow) {
  Forget({kFailuresID});
  const std::vector<uint8_t> pcm = Music(2.0);
  FacadeHandle facade;
  int32_t silence = -2;
  EXPECT_EQ(facade.Store(kFailuresID, silence), CSongFingerprintDatabaseGenerator::kNotStarted);
  EXPECT_EQ(silence, -1);
  // The started facade refuses the rate 12345 as a format further down; here the missing Start is
  // reported instead.
  EXPECT_EQ(facade->Write(pcm.data(), 10, 12345, 16, 1, 0),
            CSongFingerprintDatabaseGenerator::kNotStarted);

  ASSERT_EQ(facade->Start(), 0u);
  EXPECT_EQ(facade->Start(), CSongFingerprintDatabaseGenerator::kAlreadyStarted);
  // A refused Write does not end the stream: the feed that follows needs no new Start.
  EXPECT_EQ(facade->Write(pcm.data(), 10, 12345, 16, 1, 0),
            CSongFingerprintDatabaseGenerator::kFormatRefused);
  facade.Feed(pcm);
  // The stream ends before the store fails: the audio must be written again.
  EXPECT_EQ(facade.Store(kFailuresID, silence, 4, "wrong"),
            CSongFingerprintDatabaseGenerator::kConnectionFailed);
  // The percentage is there although the connection failed, because the fingerprint is finished
  // before the store is opened.
  EXPECT_GE(silence, 0);
  EXPECT_EQ(facade.Store(kFailuresID, silence), CSongFingerprintDatabaseGenerator::kNotStarted);

  // Succeeds only because the failed Store ended the stream; with one still open, Start would give
  // kAlreadyStarted.
  ASSERT_EQ(facade->Start(), 0u);
  facade.Feed(pcm);
  EXPECT_EQ(facade.Store(kFailuresID, silence, 2),
            CSongFingerprintDatabaseGenerator::kInsertFailed);
  EXPECT_EQ(RowCounts(kFailuresID), (std::array<int, 3>{0, 0, 0}));

  // Stores the same id twice: the first pass succeeds and the second collides with its rows. The
  // count below shows that the duplicate added nothing.
  for (const uint32_t expected : {0u, CSongFingerprintDatabaseGenerator::kDuplicateEntry}) {
    ASSERT_EQ(facade->Start(), 0u);
    facade.Feed(pcm);
    EXPECT_EQ(facade.Store(kFailuresID, silence), expected);
  }
  EXPECT_EQ(RowCounts(kFailuresID), (std::array<int, 3>{1, 1, 1}));
  EXPECT_STREQ(facade->GetErrorText(0), "Success");
  EXPECT_STREQ(facade->GetErrorText(CSongFingerprintDatabaseGenerator::kDuplicateEntry),
               "duplicate entry in query");
  EXPECT_STREQ(facade->GetErrorText(CSongFingerprintDatabaseGenerator::kOtherError),
               "an undefined error occurred");
}

}  // namespace
}  // namespace sonvik::test
