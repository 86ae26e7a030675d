/*
 * Runs a session from extractor creation to blob in rounds, failing an allocation one place later
 * each time, until a round finishes with no failure. A failed allocation must show up as a null
 * extractor or as kChromaNoMemory. A first run with nothing armed supplies the blob that the last
 * round has to reproduce. The filter bank's constructor goes through the same kind of loop but
 * reports by exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fingerprint/chroma/chroma_blob.h"
#include "fingerprint/chroma/chroma_extractor.h"
#include "fingerprint/chroma/chroma_filter_bank.h"
#include "fingerprint/records/chroma_data.h"
#include "tests/fingerprint/chroma/allocation_failure.h"
#include "tests/fingerprint/chroma/tone_spectrum.h"

namespace sonvik {
namespace {

// What a generator does with its extractor, from creation to the blob.
struct Session {
  // Declared before the record and so destroyed after it; the record is filled from this
  // extractor's Data() and Scores().
  std::unique_ptr<CChromaExtractor> extractor;
  CChromaData record;
  int32_t code = kChromaOk;  // the first code that is not kChromaOk
};

void RunSession(Session& session, const std::vector<std::vector<float>>& spectra) {
  session.extractor = CChromaExtractor::Create(5512.5f, 2048);
  CChromaExtractor* extractor = session.extractor.get();
  // The code is still kChromaOk here, so a caller has to test the pointer as well.
  if (extractor == nullptr) {
    return;
  }
  for (const auto& power : spectra) {
    // Sixteen frames make one column: 60 spectra give 60 columns, too few for a second segment.
    for (int f = 0; f < 16; ++f) {
      extractor->CountFrame();
      extractor->AddSpectrum(power.data());
    }
  }
  session.code = extractor->Status();
  if (session.code == kChromaOk) {
    session.code = extractor->ComputeSegmentScores();
  }
  if (session.code == kChromaOk) {
    session.code = extractor->ComputeChroma();
  }
  if (session.code == kChromaOk) {
    CChromaData& record = session.record;
    record.frames = extractor->FrameCount();
    record.bins = extractor->Bins();
    record.dataBytes = 2 * record.frames * record.bins;
    record.data = extractor->Data();
    record.scoreCount = extractor->SegmentCount();
    record.scores = extractor->Scores();
    session.code = WriteChromaBlob(record);
  }
}

TEST(ChromaMemoryTest, EveryFailedAllocationBecomesACodeWithoutALeak) {
  std::vector<std::vector<float>> spectra;
  for (uint32_t c = 0; c < 60; ++c) {
    spectra.push_back(
        test::PowerSpectrum(test::ToneFrame(test::NoteFrequency(c % 5), 3000.0, c, 30.0, c)));
  }
  Session whole;
  RunSession(whole, spectra);
  ASSERT_NE(whole.extractor, nullptr);
  ASSERT_EQ(whole.code, kChromaOk);
  // One 4-byte score, then 60 columns of 12 two-byte values: 44 + 4 + 1440 = 1488 bytes.
  ASSERT_EQ(whole.record.blob.size(), 44u + 4 + 24 * 60);
  int failures = 0;
  for (uint64_t countdown = 0;; ++countdown) {
    // Allocated before arming, so that the countdown covers RunSession alone.
    auto session = std::make_unique<Session>();
    test::ArmAllocationFailure(countdown);
    RunSession(*session, spectra);
    // Disarmed ahead of the assertions, whose own allocations could otherwise be the ones to fail.
    if (!test::DisarmAllocationFailure()) {
      // Past the last allocation: the session ran whole.
      EXPECT_EQ(session->code, kChromaOk);
      EXPECT_EQ(session->record.blob, whole.record.blob);
      break;
    }
    ++failures;
    ASSERT_TRUE(session->extractor == nullptr || session->code == kChromaNoMemory)
        << "allocation " << countdown;
  }
  EXPECT_GT(failures, 100);  // the columns, every column scored, the frames and the blob
}

TEST(ChromaMemoryTest, BuildingABankWithoutMemoryThrowsOnlyBadAlloc) {
  for (uint64_t countdown = 0;; ++countdown) {
    test::ArmAllocationFailure(countdown);
    bool threw = false;
    try {
      // Constructed directly rather than through Get(), which would hand back a bank built
      // earlier.
      const CChromaFilterBank bank(11025.0f, 4096);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = test::DisarmAllocationFailure();
    // Equality checks both directions: a failure swallowed by the constructor and a bad_alloc
    // without an injected failure both end the test.
    ASSERT_EQ(threw, failed) << "allocation " << countdown;
    if (!failed) {
      break;
    }
  }
}

}  // namespace
}  // namespace sonvik
