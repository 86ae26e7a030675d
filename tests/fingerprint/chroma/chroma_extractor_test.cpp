/*
 * Feeds CChromaExtractor with synthetic power spectra and checks which frames become columns, what
 * tuning comes out and which pitch class row is loudest. Frame passes on one spectrum, and
 * FeedTone uses it to send whole groups of frames. Tests that read the chroma call
 * ComputeSegmentScores first, then ComputeChroma, and then look at Data, where the value of row q
 * and frame k is at q * FrameCount() + k.
 */
#include "fingerprint/chroma/chroma_extractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "fingerprint/chroma/chroma_filter_bank.h"
#include "tests/fingerprint/chroma/tone_spectrum.h"

namespace sonvik {
namespace {

using test::kChromaFrameSize;
using test::kChromaSampleRate;

// A real transform of N samples has N / 2 + 1 distinct bins, from zero up to half the sample rate.
constexpr uint32_t kBinCount = kChromaFrameSize / 2 + 1;

std::unique_ptr<CChromaExtractor> MakeExtractor() {
  auto extractor =
      CChromaExtractor::Create(static_cast<float>(kChromaSampleRate), kChromaFrameSize);
  EXPECT_NE(extractor, nullptr);
  return extractor;
}

// One frame as the fingerprinter announces and hands it over.
void Frame(CChromaExtractor& extractor, const std::vector<float>& power) {
  extractor.CountFrame();
  extractor.AddSpectrum(power.data());
}

// `columns` used frames of a tone, a little noise varying from one to the next, each followed by
// 15 frames of another tone that the extractor must ignore.
void FeedTone(CChromaExtractor& extractor, double frequency, uint32_t columns, uint32_t seed = 1) {
  // A factor of 1.37 is about 5.45 semitones, so if these frames were used they would pull both
  // the loudest row and the tuning away from the wanted tone.
  const std::vector<float> ignored =
      test::PowerSpectrum(test::ToneFrame(frequency * 1.37, 3000.0, 0.0, 0.0, 0));
  for (uint32_t c = 0; c < columns; ++c) {
    // Below 1000 columns, seed * 1000 + c gives different noise for each column and for each
    // caller's seed.
    Frame(extractor,
          test::PowerSpectrum(test::ToneFrame(frequency, 3000.0, 0.7 * c, 30.0, seed * 1000 + c)));
    // Starts at 1 because the used frame was the first of its group. Sending the whole group keeps
    // the next column, or the next call of FeedTone, on a used frame.
    for (uint32_t f = 1; f < CChromaExtractor::kSpectrumStep; ++f) {
      Frame(extractor, ignored);
    }
  }
}

// The row (counted from 1) with the largest share in frame k.
uint32_t LoudestRow(const CChromaExtractor& extractor, uint32_t k) {
  const uint32_t frames = extractor.FrameCount();
  const uint16_t* data = extractor.Data();
  if (data == nullptr) {
    // No real row is 0, so a caller's comparison fails instead of reading through null.
    return 0;
  }
  uint32_t best = 0;
  for (uint32_t q = 1; q < CChromaExtractor::kBins; ++q) {
    // Strictly greater, so the lowest row wins a tie and a silent frame reports row 1.
    if (data[q * frames + k] > data[best * frames + k]) {
      best = q;
    }
  }
  return best + 1;
}

TEST(ChromaExtractorTest, UsesFramesOneSeventeenThirtyThreeAndSoOn) {
  struct Case {
    uint32_t frames;
    uint32_t columns;
  };
  // The column count is the frame count divided by 16, rounded up: 16 frames give 1 column, 17
  // give 2 and 33 give 3.
  for (const Case c :
       {Case{0, 0}, Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{32, 2}, Case{33, 3}}) {
    auto extractor = MakeExtractor();
    const auto bank =
        CChromaFilterBank::Get(static_cast<float>(kChromaSampleRate), kChromaFrameSize);
    // Frame f carries the constant power f, so each column tells which frame made it.
    for (uint32_t f = 1; f <= c.frames; ++f) {
      Frame(*extractor, std::vector<float>(kBinCount, static_cast<float>(f)));
    }
    ASSERT_EQ(extractor->ColumnCount(), c.columns) << c.frames << " frames";
    for (uint32_t column = 0; column < c.columns; ++column) {
      // Column c comes from frame 16c + 1, and the filter bank weighs magnitudes, not powers:
      // column 2 is frame 33, so each bin counts as the square root of 33.
      const double magnitude = std::sqrt(static_cast<double>(16 * column + 1));
      for (uint32_t p = 0; p < CChromaExtractor::kRows; ++p) {
        double want = 0.0;
        for (uint32_t k = 0; k < kBinCount; ++k) {
          want += bank->Weight(p, k) * magnitude;
        }
        // Compared without a tolerance, so the sum above has to round as the extractor's does;
        // another bin order or type there could break the match.
        ASSERT_EQ(extractor->Column(column)[p], want) << "column " << column << " row " << p + 1;
      }
    }
  }
}

TEST(ChromaExtractorTest, ZeroPowerGivesAColumnOfZerosAndSilentFrames) {
  auto extractor = MakeExtractor();
  Frame(*extractor, std::vector<float>(kBinCount, 0.0f));
  ASSERT_EQ(extractor->ColumnCount(), 1u);
  for (uint32_t p = 0; p < CChromaExtractor::kRows; ++p) {
    EXPECT_EQ(extractor->Column(0)[p], 0.0);
  }
  ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
  EXPECT_EQ(extractor->SegmentCount(), 1u);
  const float* scores = extractor->Scores();
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(scores[0], 3.0f);  // no peak: the highest candidate
  ASSERT_EQ(extractor->ComputeChroma(), kChromaOk);
  const uint16_t* data = extractor->Data();
  ASSERT_NE(data, nullptr);
  for (uint32_t q = 0; q < CChromaExtractor::kBins; ++q) {
    // With a single frame the row number alone is the index. A column of zeros has no total to
    // take shares of, and must still give 0.
    EXPECT_EQ(data[q], 0u);
  }
}

TEST(ChromaExtractorTest, EachNoteLandsInItsPitchClassRow) {
  // C in row 1, C sharp in row 2, ..., A in row 10, B in row 12, in two octaves.
  for (const double octave : {0.0, 12.0}) {
    for (uint32_t note = 0; note < 12; ++note) {
      auto extractor = MakeExtractor();
      FeedTone(*extractor, test::NoteFrequency(octave + note), 30, note + 1);
      ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
      EXPECT_NEAR(extractor->Tuning(), test::InTuneChromaOffset(), 0.05) << "note " << note;
      ASSERT_EQ(extractor->ComputeChroma(), kChromaOk);
      ASSERT_EQ(extractor->FrameCount(), 30u);
      for (uint32_t k = 0; k < extractor->FrameCount(); ++k) {
        ASSERT_EQ(LoudestRow(*extractor, k), note + 1) << "note " << note << " frame " << k;
        // Shares of 32768, each truncated.
        uint32_t total = 0;
        const uint16_t* data = extractor->Data();
        // The null check avoids a crash; the total then stays 0 and the lower bound below reports
        // the failure.
        for (uint32_t q = 0; data != nullptr && q < CChromaExtractor::kBins; ++q) {
          total += data[q * extractor->FrameCount() + k];
        }
        EXPECT_LE(total, 32768u);
        // Truncation loses less than 1 in each of the 12 rows, so the total can fall short of
        // 32768 by less than 12.
        EXPECT_GE(total, 32768u - CChromaExtractor::kBins);
      }
    }
  }
}

TEST(ChromaExtractorTest, TuningFollowsADetunedToneAndChromaStillFindsTheNote) {
  // One cent is 3/100 of a third of a semitone.
  for (const double cents : {-40.0, -20.0, -10.0, 0.0, 10.0, 20.0, 30.0}) {
    auto extractor = MakeExtractor();
    FeedTone(*extractor, test::NoteFrequency(9, cents), 40);  // A 440 Hz
    ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
    // Tuning is counted in thirds of a semitone: -40 cents lowers it by 1.2 and 30 cents raises it
    // by 0.9.
    EXPECT_NEAR(extractor->Tuning(), test::InTuneChromaOffset() + 0.03 * cents, 0.05)
        << cents << " cents";
    ASSERT_EQ(extractor->ComputeChroma(), kChromaOk);
    for (uint32_t k = 0; k < extractor->FrameCount(); ++k) {
      ASSERT_EQ(LoudestRow(*extractor, k), 10u) << cents << " cents, frame " << k;
    }
  }
}

TEST(ChromaExtractorTest, RecomputingCoversEverythingReceivedSinceAndNeverResets) {
  auto extractor = MakeExtractor();
  FeedTone(*extractor, test::NoteFrequency(0), 20);
  ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
  ASSERT_EQ(extractor->ComputeChroma(), kChromaOk);
  EXPECT_EQ(extractor->FrameCount(), 20u);
  // The first 20 columns took 320 frames, so this tone starts at frame 321, again a used one.
  FeedTone(*extractor, test::NoteFrequency(7), 100);  // G
  ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
  ASSERT_EQ(extractor->ComputeChroma(), kChromaOk);
  EXPECT_EQ(extractor->FrameCount(), 120u);
  EXPECT_EQ(extractor->SegmentCount(), 2u);
  EXPECT_EQ(LoudestRow(*extractor, 0), 1u);
  // Note 7 belongs in row 8. Frame 119 is the last of the new tone, while frame 0 still shows the
  // first.
  EXPECT_EQ(LoudestRow(*extractor, 119), 8u);
}

TEST(ChromaExtractorTest, SessionsOnEightThreadsGiveTheSingleThreadedResults) {
  std::vector<std::vector<float>> spectra;
  for (uint32_t c = 0; c < 120; ++c) {
    spectra.push_back(test::PowerSpectrum(
        test::ToneFrame(test::NoteFrequency(c % 12, c % 7 * 5.0), 3000.0, 0.1 * c, 50.0, c)));
  }
  struct Result {
    std::vector<float> scores;
    std::vector<uint16_t> data;
  };
  // Each run has its own extractor and result; the spectra are shared but only read.
  const auto run = [&spectra](Result& result) {
    auto extractor =
        CChromaExtractor::Create(static_cast<float>(kChromaSampleRate), kChromaFrameSize);
    for (uint32_t f = 0; f < 16 * spectra.size(); ++f) {
      extractor->CountFrame();
      // Each spectrum is sent 16 times, so the 120 spectra make 120 columns.
      extractor->AddSpectrum(spectra[f / 16].data());
    }
    if (extractor->ComputeSegmentScores() != kChromaOk || extractor->ComputeChroma() != kChromaOk) {
      // Leaves the result empty, which the size checks on the single-threaded run or the
      // comparisons with it then report.
      return;
    }
    result.scores.assign(extractor->Scores(), extractor->Scores() + extractor->SegmentCount());
    result.data.assign(extractor->Data(),
                       extractor->Data() + CChromaExtractor::kBins * extractor->FrameCount());
  };
  std::vector<Result> results(8);
  std::vector<std::thread> threads;
  threads.reserve(results.size());
  for (auto& result : results) {
    // std::thread copies its arguments, so std::ref is needed to fill the caller's element. The
    // vector already has its final size, which keeps these references valid.
    threads.emplace_back(run, std::ref(result));
  }
  for (auto& thread : threads) {
    thread.join();
  }
  Result alone;
  run(alone);
  ASSERT_EQ(alone.scores.size(), 2u);
  ASSERT_EQ(alone.data.size(), 12u * 120u);
  for (const Result& result : results) {
    EXPECT_EQ(result.scores, alone.scores);
    EXPECT_EQ(result.data, alone.data);
  }
}

}  // namespace
}  // namespace sonvik
