/*
 * Checks the tuning estimate step by step: peak offsets within a 36-row column, the candidate an
 * offset votes for, the score of a segment, the grouping of 36 rows into 12 classes and the
 * normalisation. Two further tests drive a whole extractor, 16 frames to a column, to see how
 * columns are shared out among overlapping segments. Matrix rows and columns count from 1, as
 * newmat does, while segments, scores and candidates count from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "fingerprint/chroma/chroma_extractor.h"
#include "fingerprint/chroma/newmat_lock.h"
#include "newmat.h"
#include "tests/fingerprint/chroma/tone_spectrum.h"

namespace sonvik {
namespace {

constexpr int kRows = static_cast<int>(CChromaExtractor::kRows);

// A 36-value column: `base` everywhere but the given rows (counted from 1).
NEWMAT::ColumnVector MakeColumn(double base, std::initializer_list<std::pair<int, double>> rows) {
  NEWMAT::ColumnVector column(kRows);
  column = base;
  for (const auto& [row, value] : rows) {
    column(row) = value;
  }
  return column;
}

// Equal columns cast equal votes, so `times` sets how many votes one offset gets in a segment.
NEWMAT::Matrix Repeat(const NEWMAT::ColumnVector& column, int times) {
  NEWMAT::Matrix segment(kRows, times);
  for (int c = 1; c <= times; ++c) {
    segment.Column(c) = column;
  }
  return segment;
}

// The result has 36 elements: the offsets in descending order from element 1, zeros after them,
// and the number of peaks in element 36. An offset is the vertex position modulo 3 rows: a peak in
// row 20 with equal neighbours lies at 19.5, which is 1.5 into its semitone.
TEST(ChromaTuningTest, FindsPeakOffsetsWithinTheSemitone) {
  struct Case {
    const char* name;
    double base;
    std::initializer_list<std::pair<int, double>> rows;
    std::vector<double> offsets;  // descending
  };
  const Case cases[] = {
      // Equal neighbours put the vertex mid-row: row 10 spans 9 to 10, 9.5 is 0.5 into its
      // semitone.
      {"equal neighbours", 1.0, {{10, 10.0}}, {0.5}},
      {"two peaks", 1.0, {{10, 10.0}, {20, 10.0}}, {1.5, 0.5}},
      {"a plateau is no peak", 1.0, {{10, 10.0}, {11, 10.0}}, {}},
      {"the first and last rows are never peaks", 1.0, {{1, 10.0}, {36, 10.0}}, {}},
      // A neighbour of 0 lies at minus infinity dB: the vertex moves half a row toward the other.
      {"zero below", 0.0, {{10, 1.0}, {11, 0.5}}, {1.0}},
      {"zero above", 0.0, {{10, 1.0}, {9, 0.5}}, {0.0}},
      {"zeros on both sides", 0.0, {{10, 1.0}}, {0.5}},
      {"zeros at the edges", 0.0, {{2, 1.0}, {35, 1.0}}, {1.5, 1.5}},
  };
  const auto newmatLock = LockNewmat();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NEWMAT::ColumnVector offsets =
        CChromaExtractor::FindPeakOffsets(MakeColumn(c.base, c.rows));
    ASSERT_EQ(offsets.Nrows(), kRows);
    // The count is needed to tell a real offset of 0.0, as in "zero above", from an unused
    // element.
    EXPECT_EQ(offsets(kRows), static_cast<double>(c.offsets.size()));
    for (int i = 1; i < kRows; ++i) {
      const double want = i <= static_cast<int>(c.offsets.size()) ? c.offsets[i - 1] : 0.0;
      EXPECT_NEAR(offsets(i), want, 1e-12) << "element " << i;
    }
  }
}

TEST(ChromaTuningTest, ZerosNextToPeaksNeverGiveANumberOutsideTheCandidates) {
  std::mt19937 generator(5);
  std::uniform_real_distribution<double> level(0.0, 1.0);
  // Declared before the segment, so the lock is released only after the segment has been
  // destroyed.
  const auto newmatLock = LockNewmat();
  NEWMAT::Matrix segment(kRows, 500);
  for (int c = 1; c <= segment.Ncols(); ++c) {
    for (int r = 1; r <= kRows; ++r) {
      // About two values in five are exactly 0, so many peaks have a zero on one side or both.
      segment(r, c) = level(generator) < 0.4 ? 0.0 : level(generator);
    }
    const NEWMAT::ColumnVector offsets = CChromaExtractor::FindPeakOffsets(segment.Column(c));
    const int peaks = static_cast<int>(offsets(kRows));
    // Only rows 2 to 35 can be peaks and two adjacent rows cannot both be, which leaves at most 34
    // / 2 = 17.
    ASSERT_LE(peaks, 17);
    for (int i = 1; i <= peaks; ++i) {
      // Both comparisons are false for a NaN, so this also catches one coming out of the logarithm
      // of 0.
      ASSERT_TRUE(offsets(i) >= 0.0 && offsets(i) < 3.0) << "column " << c << ": " << offsets(i);
    }
  }
  const float score = CChromaExtractor::ScoreSegment(segment);
  EXPECT_TRUE(score >= 0.0f && score <= 3.0f) << score;
}

// Candidates lie 0.05 apart, from 0 for 0.00 to 60 for 3.00. An offset of 0.024 is 0.48 steps and
// goes to 0; 0.025 is half a step and goes up to 1. Offsets beyond the ends take the end candidate
// and NaN takes 0, since converting such a double to an unsigned integer unchecked is undefined in
// C++.
TEST(ChromaTuningTest, AnOffsetVotesForTheNearestCandidateAndTiesGoUp) {
  struct Case {
    double offset;
    uint32_t candidate;
  };
  for (const Case c :
       {Case{0.0, 0}, Case{0.024, 0}, Case{0.025, 1}, Case{0.5, 10}, Case{1.49, 30}, Case{2.99, 60},
        Case{3.0, 60}, Case{-0.5, 0}, Case{1e9, 60}, Case{std::nan(""), 0}}) {
    EXPECT_EQ(CChromaExtractor::NearestCandidate(c.offset), c.candidate) << c.offset;
  }
}

TEST(ChromaTuningTest, ScoresASegmentByTheCandidateWithMostVotes) {
  const auto newmatLock = LockNewmat();
  const NEWMAT::ColumnVector atHalf = MakeColumn(1.0, {{10, 10.0}});        // votes 0.50
  const NEWMAT::ColumnVector atOneAndHalf = MakeColumn(1.0, {{11, 10.0}});  // votes 1.50
  EXPECT_EQ(CChromaExtractor::ScoreSegment(Repeat(atHalf, 1)), 0.5f);
  // The | operator of newmat joins matrices side by side: three columns voting 0.50 and two voting
  // 1.50.
  NEWMAT::Matrix mixed = Repeat(atHalf, 3) | Repeat(atOneAndHalf, 2);
  EXPECT_EQ(CChromaExtractor::ScoreSegment(mixed), 0.5f);
  mixed = Repeat(atHalf, 2) | Repeat(atOneAndHalf, 2);
  EXPECT_EQ(CChromaExtractor::ScoreSegment(mixed), 1.5f);  // a tie: the higher candidate
  // Flat columns have no peak and cast no vote; with all candidates level at 0 votes, the highest
  // one gives 3.00.
  EXPECT_EQ(CChromaExtractor::ScoreSegment(Repeat(MakeColumn(1.0, {}), 4)), 3.0f);
}

// In these cases the count is columns / 50 rounded down, but at least 1. The 100th column
// therefore opens a second segment, which so far holds columns 51 to 100.
TEST(ChromaTuningTest, SegmentsOfOneHundredColumnsOverlapByHalf) {
  struct Case {
    uint32_t columns;
    uint32_t segments;
  };
  for (const Case c : {Case{1, 1}, Case{99, 1}, Case{100, 2}, Case{149, 2}, Case{150, 3}}) {
    auto extractor = CChromaExtractor::Create(5512.5f, 2048);
    // Only the number of columns matters here, so one noiseless spectrum serves for every frame.
    const std::vector<float> power = test::PowerSpectrum(test::ToneFrame(440.0, 1.0, 0.0, 0.0, 0));
    for (uint32_t f = 0; f < 16 * c.columns; ++f) {
      extractor->CountFrame();
      extractor->AddSpectrum(power.data());
    }
    ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
    EXPECT_EQ(extractor->FrameCount(), c.columns);
    EXPECT_EQ(extractor->SegmentCount(), c.segments) << c.columns << " columns";
  }
}

TEST(ChromaTuningTest, ASoundingColumnIsScoredByExactlyTheSegmentsThatHoldIt) {
  // One bin of power gives a column with a single peak, and so one vote; silent columns give none,
  // and a segment without votes scores 3.00.
  std::vector<float> sounding(1025, 0.0f);
  sounding[163] = 1e6f;  // 438.7 Hz
  const std::vector<float> silent(1025, 0.0f);
  float alone = 0.0f;
  {
    // A run with the sounding column alone yields its score, so the expected value need not be
    // written out as a constant.
    auto extractor = CChromaExtractor::Create(5512.5f, 2048);
    extractor->CountFrame();
    extractor->AddSpectrum(sounding.data());
    ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
    alone = extractor->Tuning();
    // The score has to differ from the 3.00 of a silent segment, or the checks below could not
    // tell which segments hold the column.
    ASSERT_LT(alone, 3.0f);
  }
  // Segments hold columns 1 to 100, 51 to 150 and 101 to 150.
  for (const uint32_t position : {1u, 50u, 51u, 100u, 101u, 150u}) {
    auto extractor = CChromaExtractor::Create(5512.5f, 2048);
    for (uint32_t column = 1; column <= 150; ++column) {
      for (uint32_t f = 0; f < 16; ++f) {
        extractor->CountFrame();
        extractor->AddSpectrum(column == position ? sounding.data() : silent.data());
      }
    }
    ASSERT_EQ(extractor->ComputeSegmentScores(), kChromaOk);
    ASSERT_EQ(extractor->SegmentCount(), 3u);
    const float* scores = extractor->Scores();
    ASSERT_NE(scores, nullptr);
    for (uint32_t s = 0; s < 3; ++s) {
      // Segment s starts after column 50 * s and is cut off at the last column, so segment 2 ends
      // at 150 and not at 200.
      const bool holds = position > 50 * s && position <= std::min(50 * s + 100, 150u);
      EXPECT_EQ(scores[s], holds ? alone : 3.0f) << "column " << position << ", segment " << s;
    }
    // The tuning is the plain mean of the segment scores, silent segments included. The comparison
    // is exact, so a different order or precision of summing can show up here.
    EXPECT_EQ(extractor->Tuning(), (scores[0] + scores[1] + scores[2]) / 3.0f);
  }
}

// A tuning from 1.0 to 2.0 makes rows 1 to 3 class 1; below 1.0 the groups start a row earlier,
// above 2.0 a row later, wrapping around at row 36. The output starts at C, so a class lands in
// row class + 7, less 12 if that exceeds 12: row 27 at 1.5 is class 9, and 16 - 12 = 4.
TEST(ChromaTuningTest, GroupsThreeThirdsOfASemitoneByTheTuning) {
  struct Case {
    int row;  // the one non-zero row of the column, counted from 1
    float tuning;
    int outputRow;  // where it lands, counted from 1; 0 for nowhere
  };
  const Case cases[] = {
      {1, 1.5f, 8},                                  // rows 1 to 3 are class 1, output row 8
      {1, 2.0f, 8},                                  // 2.0 still takes the middle rows
      {1, 3.0f, 7},                                  // rows 35, 36 and 1: class 12, output row 7
      {36, 0.0f, 8},                                 // rows 36, 1 and 2: class 1
      {36, 1.5f, 7},  {3, 0.95f, 9},                 // rows 3 to 5: class 2
      {3, 1.0f, 8},   {4, 2.0f, 9},  {4, 2.05f, 8},  // rows 2 to 4
      {16, 1.5f, 1},                                 // rows 16 to 18, about 65.4 Hz: C
      {8, 1.5f, 10},                                 // rows 7 to 9, about 55 Hz: A
      {27, 1.5f, 4},  {1, 3.05f, 0},                 // a tuning outside 0 to 3 groups nothing
      {1, -0.05f, 0},
  };
  const auto newmatLock = LockNewmat();
  for (const Case& c : cases) {
    // Column 1 stays silent to show that nothing leaks from one column into another.
    NEWMAT::Matrix columns(kRows, 2);
    columns = 0.0;
    columns(c.row, 2) = 0.75;
    const NEWMAT::Matrix classes = CChromaExtractor::GroupPitchClasses(columns, c.tuning);
    ASSERT_EQ(classes.Nrows(), 12);
    ASSERT_EQ(classes.Ncols(), 2);
    for (int q = 1; q <= 12; ++q) {
      EXPECT_EQ(classes(q, 1), 0.0);
      // An outputRow of 0 equals no q, so those cases expect zeros throughout.
      EXPECT_EQ(classes(q, 2), q == c.outputRow ? 0.75 : 0.0)
          << "row " << c.row << ", tuning " << c.tuning << ", output row " << q;
    }
  }
}

TEST(ChromaTuningTest, NormalisesColumnsOrRowsWhoseSumIsNotTiny) {
  NEWMAT::Matrix m(2, 3);
  const double values[] = {1.0, 0.0, 2e-7, 3.0, 0.0, 4e-7};
  const auto newmatLock = LockNewmat();
  // newmat fills a matrix row by row, so the columns are (1, 3), (0, 0) and (2e-7, 4e-7).
  m << values;
  const NEWMAT::Matrix columns = CChromaExtractor::NormalizeMatrix(m, 1);
  EXPECT_EQ(columns(1, 1), 0.25);
  EXPECT_EQ(columns(2, 1), 0.75);
  EXPECT_EQ(columns(1, 2), 0.0);   // a sum of 0 stays
  EXPECT_EQ(columns(1, 3), 2e-7);  // as does one of 6e-7
  EXPECT_EQ(columns(2, 3), 4e-7);
  const NEWMAT::Matrix rows = CChromaExtractor::NormalizeMatrix(m, 2);
  // Near 1 the spacing of f32 is about 1.19e-7, so 1 + 2e-7 becomes roughly 1 + 2.38e-7. A sum
  // kept in double would give different quotients and fail the exact comparisons.
  const float first = static_cast<float>(1.0 + 2e-7);  // sums are taken as f32
  const float second = static_cast<float>(3.0 + 4e-7);
  EXPECT_EQ(rows(1, 1), 1.0 / first);
  EXPECT_EQ(rows(1, 3), 2e-7 / first);
  EXPECT_EQ(rows(2, 1), 3.0 / second);
  EXPECT_EQ(rows(2, 3), 4e-7 / second);
  // The second argument selects columns (1) or rows (2); with 3 the matrix comes back as it was.
  const NEWMAT::Matrix unchanged = CChromaExtractor::NormalizeMatrix(m, 3);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(unchanged.Store()[i], values[i]);
  }
}

}  // namespace
}  // namespace sonvik
