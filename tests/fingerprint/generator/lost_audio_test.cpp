// A Write that runs out of memory loses audio that some stages have taken and others have not.
// Through the allocation seam, the growth of each stage that allocates while audio flows (the
// resampler's buffers, the chroma columns, the two collectors) fails in turn during a Write. The
// stream must then report the loss on that Write, on every later one and at its end; a run in
// which nothing failed must give the words and the chroma of a run without the seam.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/records/chroma_data.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "runtime/platform/allocation.h"
#include "tests/support/fault_countdown.h"

namespace sonvik {
namespace {

// Counts the questions to the seam down to the one that fails.
test::FaultCountdown questions;

bool FailTheChosenQuestion() {
  return questions.ShouldFail();
}

// Installs the seam for the life of a test.
class SeamInstalled {
 public:
  SeamInstalled() { SetAllocationFaultForTesting(FailTheChosenQuestion); }
  ~SeamInstalled() { SetAllocationFaultForTesting(nullptr); }
  SeamInstalled(const SeamInstalled&) = delete;
  SeamInstalled& operator=(const SeamInstalled&) = delete;
};

// Loud 8-bit noise: no frame is silent, so the words do not depend on the clock.
std::vector<uint8_t> Noise(uint32_t frames) {
  std::vector<uint8_t> pcm(frames);
  uint32_t state = 12345;
  for (uint8_t& sample : pcm) {
    state = state * 1664525u + 1013904223u;
    sample = static_cast<uint8_t>(state >> 24);
  }
  return pcm;
}

struct Plan {
  bool chroma = false;
  uint32_t rate = 0;
  std::vector<uint32_t> pieces;  // frames per Write
  size_t firstArmedPiece = 0;    // the seam may fail from this Write on
  long failingQuestion = -1;     // of the armed Writes; negative: none
};

struct Outcome {
  std::vector<int32_t> writes;
  long failedInWrite = -1;  // the Write during which the seam failed
  int32_t end = kGeneratorOk;
  int32_t chromaEnd = kGeneratorOk;
  CUncompressedFingerprint streams;
  std::vector<uint8_t> chromaBlob;
};

Outcome Run(const Plan& plan, const std::vector<uint8_t>& pcm) {
  Outcome outcome;
  CFingerprintGenerator* generator = CreateFingerprintGeneratorEx(true, plan.chroma);
  EXPECT_NE(generator, nullptr);
  if (generator == nullptr) return outcome;
  EXPECT_EQ(generator->Start(), kGeneratorOk);
  questions.ForgetInjected();
  long left = plan.failingQuestion;
  size_t at = 0;
  for (size_t i = 0; i < plan.pieces.size(); ++i) {
    if (i >= plan.firstArmedPiece) questions.Arm(left);
    const bool before = questions.Injected();
    outcome.writes.push_back(
        generator->Write(pcm.data() + at, plan.pieces[i], plan.rate, 8, 1, kAudioFormatLinear));
    if (i >= plan.firstArmedPiece) left = questions.Disarm();
    if (!before && questions.Injected()) outcome.failedInWrite = static_cast<long>(i);
    at += plan.pieces[i];
  }
  if (plan.chroma) {
    CChromaData chroma;
    outcome.chromaEnd = generator->GetChroma(chroma);
    outcome.chromaBlob = chroma.blob;
  }
  outcome.end = generator->GetUncompressedFingerprint(outcome.streams);
  DestroyFingerprintGenerator(generator);
  return outcome;
}

// Runs `plan` failing each question to the seam during its armed Writes in turn, until a run
// asks fewer or `questions` have failed; returns the number of runs in which a failure was
// injected.
int FailEachQuestion(Plan plan, const std::vector<uint8_t>& pcm, long questions = -1) {
  const SeamInstalled seam;
  int failures = 0;
  for (long question = 0; question != questions; ++question) {
    SCOPED_TRACE(testing::Message() << "question " << question << " fails");
    plan.failingQuestion = question;
    const Outcome outcome = Run(plan, pcm);
    if (outcome.failedInWrite < 0) {
      // Past the last question: the run must equal a run without the seam.
      SetAllocationFaultForTesting(nullptr);
      const Outcome whole = Run(plan, pcm);
      EXPECT_EQ(whole.end, kGeneratorOk);
      EXPECT_GT(whole.streams.GetSixSecondLength(), 0u);
      for (int32_t code : outcome.writes) EXPECT_EQ(code, kGeneratorOk);
      EXPECT_EQ(outcome.end, kGeneratorOk);
      EXPECT_TRUE(outcome.streams == whole.streams);
      EXPECT_EQ(outcome.chromaEnd, whole.chromaEnd);
      EXPECT_EQ(outcome.chromaBlob, whole.chromaBlob);
      break;
    }
    ++failures;
    const auto failed = static_cast<size_t>(outcome.failedInWrite);
    for (size_t i = 0; i < outcome.writes.size(); ++i) {
      EXPECT_EQ(outcome.writes[i], i < failed ? kGeneratorOk : kGeneratorNoMemory) << "Write " << i;
    }
    EXPECT_EQ(outcome.end, kGeneratorNoMemory);
    EXPECT_EQ(outcome.streams.GetThreeSecondLength(), 0u);
    if (plan.chroma) {
      EXPECT_EQ(outcome.chromaEnd, kGeneratorNoMemory);
      EXPECT_TRUE(outcome.chromaBlob.empty());
    }
    if (testing::Test::HasFailure()) break;
  }
  return failures;
}

TEST(LostAudioTest, AFailedResamplerOrChromaAllocationIsReportedToTheEnd) {
  // Growing pieces make the resampler grow its buffers more than once; the chroma grows its
  // columns as they come.
  Plan plan;
  plan.chroma = true;
  plan.rate = 22050;
  plan.pieces = {300, 700, 2500, 22050, 22050, 22050, 22050, 1000};
  uint32_t frames = 0;
  for (uint32_t n : plan.pieces) frames += n;
  EXPECT_GE(FailEachQuestion(plan, Noise(frames)), 6);
}

TEST(LostAudioTest, AFailedCollectorAppendIsReportedToTheEnd) {
  // Each collector has room for about 348 seconds of its stream before it must grow: the seam is
  // armed only for the Writes around that point, where the first collector asks, then the second.
  Plan plan;
  plan.rate = 6000;
  const uint32_t piece = 4 * plan.rate;
  plan.pieces.assign(89, piece);  // 356 seconds
  plan.firstArmedPiece = 86;
  EXPECT_EQ(FailEachQuestion(plan, Noise(89 * piece), 2), 2);
}

}  // namespace
}  // namespace sonvik
