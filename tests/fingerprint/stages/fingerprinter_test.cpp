/*
 * Tests the fingerprinter stage by itself: samples go in through Write, one frame is analysed per
 * hop, and a sink keeps the words, masks and times that come out. The results are held against a
 * double-precision model that allows a few differing bits and against step-by-step arithmetic that
 * must agree exactly. The parameterised tests run for both configurations, and a scripted subclass
 * supplies the differences directly to reach the sign and weak-bit logic. A word compares a frame
 * with the one before it, so the first frame of a stream yields no record.
 */
#include "fingerprint/stages/fingerprinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fingerprint/records/fingerprint_parameters.h"
#include "fingerprint/stages/band_energy_fingerprinter.h"
#include "fingerprint/stages/band_layout.h"
#include "tests/support/audio/music.h"
#include "tests/support/fft_reference.h"
#include "tests/support/fingerprint/reference_fingerprint.h"
#include "tests/support/log_capture.h"

namespace sonvik {
namespace {

// Seconds per sample at the resampler's output rate.
constexpr double kStep = 1.0 / 5512.5;

struct Emitted {
  uint32_t word;
  uint32_t mask;
  CStreamPosition position;
  double step;
};

// Keeps every record; answers record number `failAt` (from 1) with 5.
class RecordSink : public CSinkStage<CSubFingerprintRecord> {
 public:
  int32_t OnWrite(const CSubFingerprintRecord& r) override {
    // Stored before the answer is given, so a refused record is in the list too.
    records.push_back({r.subFingerprint, r.weakMask, r.position, r.step});
    return static_cast<int>(records.size()) == failAt ? 5 : 0;
  }
  int32_t OnFlush() override {
    ++flushes;
    return 0;
  }
  std::vector<uint32_t> Words() const {
    std::vector<uint32_t> words;
    for (const Emitted& e : records) words.push_back(e.word);
    return words;
  }
  std::vector<Emitted> records;
  int failAt = -1;
  int flushes = 0;
};

// Copies the power spectra the stage shows. The callback passes a pointer without a length, so the
// bin count comes from the constructor and must be n / 2 + 1 for frames of n samples.
class SpectrumRecorder : public CSpectrumListener {
 public:
  explicit SpectrumRecorder(int bins) : bins_(bins) {}
  void CountFrame() override { ++frames; }
  void AddSpectrum(const float* power) override {
    EXPECT_EQ(spectra.size() + 1, frames);  // CountFrame comes first
    spectra.emplace_back(power, power + bins_);
  }
  size_t frames = 0;
  std::vector<std::vector<float>> spectra;

 private:
  int bins_;
};

// Music at the level and rate of the resampler's output: full scale is 65534.
std::vector<float> Music(double seconds, uint32_t seed, double gain = 0.5) {
  test::MusicOptions options;
  options.sampleRate = 11025;
  options.channels = 1;
  options.seconds = seconds;
  options.seed = seed;
  options.gain = gain;
  const std::vector<float> music = test::MakeMusic(options);
  std::vector<float> samples;
  // Keeping every second value of 11025 Hz mono gives 5512.5 Hz. Nothing is filtered first, so
  // some aliasing stays in, which does no harm because the stage and the models are given the same
  // samples.
  for (size_t i = 0; i < music.size(); i += 2) samples.push_back(music[i] * 65534.0f);
  return samples;
}

// Writes `samples` as chunks of the given sizes (cycling), each stamped with its stream time.
int32_t Feed(CFingerprinter& fingerprinter, const std::vector<float>& samples,
             const std::vector<uint32_t>& cuts = {125}) {
  CSampleChunk chunk;
  chunk.step = kStep;
  size_t done = 0;
  for (size_t i = 0; done < samples.size(); ++i) {
    const uint32_t n =
        static_cast<uint32_t>(std::min<size_t>(cuts[i % cuts.size()], samples.size() - done));
    chunk.data = samples.data() + done;
    chunk.count = n;
    const int32_t result = fingerprinter.Write(chunk);
    if (result != 0) return result;
    // The stamp belongs to a chunk's first sample, so it moves on after the write, by the samples
    // just sent: 125 samples are 125 / 5512.5 s.
    chunk.position.Advance(n * kStep);
    done += n;
  }
  return 0;
}

std::vector<double> ToDouble(const std::vector<float>& x) {
  return {x.begin(), x.end()};
}

// The literal ranking: thirty-two times take the untaken index of smallest magnitude, the lowest
// index among equals.
uint32_t SelectWeakBits(const std::array<float, 32>& d, int count) {
  std::array<bool, 32> taken{};
  uint32_t mask = 0;
  for (int round = 0; round < 32; ++round) {
    int best = 0;
    while (taken[best]) ++best;
    for (int k = best + 1; k < 32; ++k) {
      // The strict comparison leaves `best` alone on a tie, which is what gives equal magnitudes
      // to the lowest index.
      if (!taken[k] && std::fabs(d[k]) < std::fabs(d[best])) best = k;
    }
    taken[best] = true;
    // Index 0 is the top bit of the word and index 31 the lowest. With a count of 8 and all
    // differences equal, indices 0 to 7 are chosen and the mask is 0xFF000000.
    if (round < count) mask |= 1u << (31 - best);
  }
  return mask;
}

// Gives each test a newly opened stage with eight weak bits, already connected to the sink. `n`
// and `h` are its frame size and hop, so the tests can state sample counts that hold for both
// configurations.
class FingerprinterTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    fingerprinter.reset(CreateFingerprinter(GetParam(), 8, kRandomCongruential));
    ASSERT_NE(fingerprinter, nullptr);
    fingerprinter->SetNext(&sink);
    ASSERT_EQ(fingerprinter->Open(), kStageOk);
    n = static_cast<int>(fingerprintConfigurations[GetParam()].frameSize);
    h = static_cast<int>(fingerprintConfigurations[GetParam()].hop);
  }

  std::unique_ptr<CFingerprinter> fingerprinter;
  RecordSink sink;
  int n = 0;
  int h = 0;
};

TEST_P(FingerprinterTest, OneRecordPerHopAfterTheFirstFrame) {
  const std::vector<float> music = Music(3.0, 4);
  struct Case {
    size_t samples;
    size_t records;
  };
  // With n = 2048 and h = 64, the first 2048 samples only set up the comparison. 2111 samples
  // still give no record, 2112 give one, and 2693 give ten, with five samples left waiting for the
  // next hop.
  const Case cases[] = {{static_cast<size_t>(n - 1), 0},
                        {static_cast<size_t>(n + h - 1), 0},
                        {static_cast<size_t>(n + h), 1},
                        {static_cast<size_t>(n + 10 * h + 5), 10},
                        {music.size(), (music.size() - n) / h}};
  for (const Case& c : cases) {
    sink.records.clear();
    // Without the flush, samples left from the previous case would complete a frame early and the
    // count of emitted frames would carry on.
    ASSERT_EQ(fingerprinter->Flush(), 0);
    ASSERT_EQ(Feed(*fingerprinter, {music.begin(), music.begin() + c.samples}, {97, 1, 500}), 0);
    EXPECT_EQ(sink.records.size(), c.records) << c.samples;
    EXPECT_EQ(fingerprinter->GetFramesEmitted(), static_cast<double>(c.records));
  }
  EXPECT_GT(sink.flushes, 0);
}

// The words agree with a plain double-precision computation, up to bits whose difference is
// within rounding of zero.
TEST_P(FingerprinterTest, WordsMatchAPlainComputationWithinATenthOfAPercentOfBits) {
  for (uint32_t seed : {1u, 2u}) {
    sink.records.clear();
    fingerprinter->Flush();
    // The second seed is played at a tenth of the level, a hundredth of the energy. It must still
    // count as sound, which the check for zero silent frames at the end of the loop confirms.
    const std::vector<float> music = Music(10.0, seed, seed == 1 ? 0.5 : 0.05);
    ASSERT_EQ(Feed(*fingerprinter, music, {1000, 3, 250}), 0);
    const auto expected = test::ReferenceSubFingerprints(ToDouble(music), n, h);
    ASSERT_EQ(sink.records.size(), expected.size());
    const test::BitComparison c = test::CompareWords(sink.Words(), expected);
    EXPECT_GT(c.comparedWords, static_cast<int64_t>(expected.size() * 9 / 10));
    EXPECT_LT(c.errorRate, 0.001) << c.differentBits << " of " << c.comparedWords << " words";
    EXPECT_EQ(fingerprinter->GetSilentFrames(), 0.0);
  }
}

TEST_P(FingerprinterTest, RecordsAreStampedWithTheCentreOfTheirFrame) {
  const std::vector<float> music = Music(2.0, 3);
  CSampleChunk chunk;
  // Whole seconds and a fraction, together 12.25 s, so a stage that counted from zero instead of
  // from the chunk's stamp would fail.
  chunk.position = {12, 0.25};  // the stream does not start at 0
  chunk.step = kStep;
  chunk.data = music.data();
  chunk.count = static_cast<uint32_t>(music.size());
  ASSERT_EQ(fingerprinter->Write(chunk), 0);
  ASSERT_FALSE(sink.records.empty());
  const double first = fingerprintConfigurations[GetParam()].firstTime;
  for (size_t i = 0; i < sink.records.size(); ++i) {
    // Record i comes from frame i + 1, whose centre lies n / 2 + (i + 1) * h samples after the
    // start. For record 0 of the short frames that is 1088 samples, or 0.19737 s.
    EXPECT_NEAR(sink.records[i].position.InSeconds() - 12.25, (n / 2 + (i + 1) * h) * kStep, 1e-9);
    EXPECT_DOUBLE_EQ(sink.records[i].step, h * kStep);
  }
  // The table holds this time as a float, hence the wider tolerance.
  EXPECT_NEAR(sink.records[0].position.InSeconds() - 12.25, first, 1e-7);
}

TEST_P(FingerprinterTest, HowTheStreamIsCutChangesNothing) {
  const std::vector<float> music = Music(4.0, 5);
  ASSERT_EQ(Feed(*fingerprinter, music, {static_cast<uint32_t>(music.size())}), 0);
  const std::vector<Emitted> whole = sink.records;
  ASSERT_FALSE(whole.empty());
  // Covers single samples, writes that end alternately one short of and exactly on a multiple of
  // 64 samples, and a write longer than a whole frame, which must give records while part of it is
  // still to be taken.
  for (const std::vector<uint32_t>& cuts :
       std::vector<std::vector<uint32_t>>{{1}, {63, 65}, {static_cast<uint32_t>(n) + 1, 7}}) {
    sink.records.clear();
    fingerprinter->Flush();
    ASSERT_EQ(Feed(*fingerprinter, music, cuts), 0);
    ASSERT_EQ(sink.records.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
      ASSERT_EQ(sink.records[i].word, whole[i].word) << i;
      ASSERT_EQ(sink.records[i].mask, whole[i].mask) << i;
      // Words and masks must match exactly, but the times are sums over different numbers of
      // chunks and may differ in their last digits.
      ASSERT_NEAR(sink.records[i].position.InSeconds(), whole[i].position.InSeconds(), 1e-9);
    }
  }
}

TEST_P(FingerprinterTest, SilenceGivesClockSeededRandomWordsAndLogsEach) {
  // The generator is seeded from the calendar clock at construction; a construction within one
  // second gives a known seed.
  uint32_t t = 0;
  // The clock is read on both sides of the construction, and the loop repeats until both readings
  // fall in the same second; otherwise the seed could be `t` or the second after it.
  for (;;) {
    t = static_cast<uint32_t>(std::time(nullptr));
    fingerprinter.reset(CreateFingerprinter(GetParam(), 8, kRandomCongruential));
    if (static_cast<uint32_t>(std::time(nullptr)) == t) break;
  }
  fingerprinter->SetNext(&sink);
  fingerprinter->Open();
  test::LogCapture log;
  // Four frames of zeros, of which the first gives no record.
  ASSERT_EQ(Feed(*fingerprinter, std::vector<float>(n + 3 * h, 0.0f)), 0);
  ASSERT_EQ(sink.records.size(), 3u);
  // Repeats the generator in 32-bit arithmetic that wraps. `key` is one step from the seed and
  // stays fixed, `state` starts from a second pair of constants and takes one step per silent
  // frame, and a word is the two combined by exclusive or.
  const uint32_t key = t * 1664525u + 1013904223u;
  uint32_t state = t * 2147001325u + 715136305u;
  state = state * 1664525u + 1013904223u;  // the first frame's word, not emitted
  for (const Emitted& e : sink.records) {
    state = state * 1664525u + 1013904223u;
    EXPECT_EQ(e.word, key ^ state);
    EXPECT_EQ(e.mask, 0xFF000000u);  // every difference is 0: the lowest indices are weak
  }
  EXPECT_EQ(fingerprinter->GetSilentFrames(), 3.0);
  EXPECT_EQ(fingerprinter->GetFramesEmitted(), 3.0);
  int lines = 0;
  for (const std::string& line : log.Lines()) {
    lines += line.find(
                 "CFingerprinter::Process(..) (Generator) frame contains \"silence\" "
                 "generating random fingerprint") != std::string::npos;
  }
  // Four lines for three records: the first frame also draws a random word and logs it, though it
  // emits nothing and the silent-frame count above leaves it out.
  EXPECT_EQ(lines, 4);
}

TEST_P(FingerprinterTest, TheTableGeneratorShiftsItsWordsThroughTheTable) {
  fingerprinter.reset(CreateFingerprinter(GetParam(), 8, kRandomXorTable));
  fingerprinter->SetNext(&sink);
  fingerprinter->Open();
  test::LogCapture log;
  ASSERT_EQ(Feed(*fingerprinter, std::vector<float>(n + 2 * h, 0.0f)), 0);
  ASSERT_EQ(sink.records.size(), 2u);
  // The table's first words and its last three.
  const uint32_t t0 = 0x48CF0057, t1 = 0x781F152F, t2 = 0x10957EE4, t3 = 0xFD0384BD;
  const uint32_t t4 = 0x9531D5EC, t5 = 0x6C6A402D, t6 = 0x83F89404;
  const uint32_t t29 = 0xF8894B3F, t30 = 0xFD760D83, t31 = 0xC9F2D701;
  // The index i runs down 0, 31, 30 round the 32 entries. A word combines the entries at i + 6, i
  // + 4, i + 2, i + 1, i and i - 1 and then replaces the one at i - 1. That is why `w1` appears in
  // the second word and both `w1` and `w2` in the third.
  const uint32_t w1 = t6 ^ t4 ^ t2 ^ t1 ^ t0 ^ t31;  // index 0; stored at 31
  const uint32_t w2 = t5 ^ t3 ^ t1 ^ t0 ^ w1 ^ t30;  // index 31; stored at 30
  const uint32_t w3 = t4 ^ t2 ^ t0 ^ w1 ^ w2 ^ t29;  // index 30
  // `w1` was drawn for the first frame, which has no record, so the first record carries `w2`.
  EXPECT_EQ(sink.records[0].word, w2);
  EXPECT_EQ(sink.records[1].word, w3);
  EXPECT_TRUE(
      log.Contains("CFingerprinter::Process(..) (ZEPA) frame contains \"silence\" "
                   "generating random fingerprint "));
}

TEST_P(FingerprinterTest, FailingNextStageDropsTheRestOfTheChunk) {
  const std::vector<float> music = Music(2.0, 6);
  sink.failAt = 1;
  CSampleChunk chunk;
  chunk.step = kStep;
  chunk.data = music.data();
  // Enough for five records if the sink accepted them; it refuses the first, and its code comes
  // back from Write.
  chunk.count = static_cast<uint32_t>(n + 5 * h);
  EXPECT_EQ(fingerprinter->Write(chunk), 5);
  EXPECT_EQ(sink.records.size(), 1u);
  // The stage stays open and goes on from the samples it took.
  chunk.data += n + h;
  // The stage had taken n + h samples when the sink refused, so one more hop completes exactly one
  // frame. Had the other four hops been kept, this write would give more than one record.
  chunk.count = static_cast<uint32_t>(h);
  EXPECT_EQ(fingerprinter->Write(chunk), 0);
  EXPECT_EQ(sink.records.size(), 2u);
}

TEST_P(FingerprinterTest, FlushStartsANewStream) {
  const std::vector<float> music = Music(2.0, 7);
  ASSERT_EQ(Feed(*fingerprinter, {music.begin(), music.begin() + n + 2 * h}), 0);
  EXPECT_EQ(sink.records.size(), 2u);
  EXPECT_EQ(fingerprinter->Flush(), 0);
  EXPECT_EQ(sink.flushes, 1);
  EXPECT_EQ(fingerprinter->GetFramesEmitted(), 0.0);
  // One sample short of a record. If the flush had left old samples in the frame or kept the
  // previous differences, records would appear here already.
  ASSERT_EQ(Feed(*fingerprinter, {music.begin(), music.begin() + n + h - 1}), 0);
  EXPECT_EQ(sink.records.size(), 2u);
  ASSERT_EQ(Feed(*fingerprinter, {music.begin(), music.begin() + 1}), 0);
  EXPECT_EQ(sink.records.size(), 3u);
}

TEST_P(FingerprinterTest, DisabledStageOnlyShowsItsSpectraToTheListener) {
  SpectrumRecorder listener(n / 2 + 1);
  fingerprinter->Close();
  fingerprinter->SetSpectrumListener(&listener);
  fingerprinter->SetEnabled(false);
  fingerprinter->Open();
  const std::vector<float> music = Music(1.5, 8);
  ASSERT_EQ(Feed(*fingerprinter, music), 0);
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(fingerprinter->GetFramesEmitted(), 0.0);
  // The listener is shown every frame including the first, so it sees one more than the number of
  // hops.
  ASSERT_EQ(listener.frames, (music.size() - n) / h + 1);

  // Frame 2 is the windowed samples h .. h + n - 1, transformed and squared.
  std::vector<float> windowed(n);
  for (int i = 0; i < n; ++i) {
    // A Hann window laid over n + 2 points with the zero at each end left out, so the first and
    // last samples still count a little. acos(-1) is pi.
    const double w = 0.5 * (1 - std::cos(2 * std::acos(-1.0) * (i + 1) / (n + 1)));
    windowed[i] = static_cast<float>(music[h + i] * w);
  }
  const std::vector<double> packed = ReferenceRealSpectrum(windowed);
  // In the packed spectrum, slot 0 holds bin 0 and slot 1 holds bin n / 2, both without an
  // imaginary part; bin k between them has its two parts at 2k and 2k + 1.
  std::vector<double> power = {packed[0] * packed[0]};
  for (int k = 1; k < n / 2; ++k) {
    power.push_back(packed[2 * k] * packed[2 * k] + packed[2 * k + 1] * packed[2 * k + 1]);
  }
  power.push_back(packed[1] * packed[1]);
  EXPECT_LT(RelativeError(listener.spectra[1].data(), power), 1e-5);

  fingerprinter->SetEnabled(true);
  sink.records.clear();
  // The frame buffer is still full from the disabled run, so two hops of samples complete two
  // frames. One of them sets up the comparison and the other gives the record.
  ASSERT_EQ(Feed(*fingerprinter, {music.begin(), music.begin() + 2 * h}), 0);
  EXPECT_EQ(sink.records.size(), 1u);  // the first enabled frame sets up the comparison
}

// From the spectra the stage shows its listener, the band energies, differences, silence test and
// weak bits computed step by step as written, in float where stored and double where evaluated,
// give exactly the stage's words and masks: the vector forms keep every rounding.
TEST_P(FingerprinterTest, WordsAndMasksAreExactlyThoseOfTheStepByStepArithmetic) {
  SpectrumRecorder listener(n / 2 + 1);
  fingerprinter->Close();
  fingerprinter->SetSpectrumListener(&listener);
  fingerprinter->Open();
  const std::vector<float> music = Music(6.0, 12, 0.3);
  ASSERT_EQ(Feed(*fingerprinter, music, {500}), 0);
  ASSERT_EQ(listener.spectra.size(), sink.records.size() + 1);

  // The cast relies on the factory having made the band-energy type; only that class gives out its
  // band borders.
  const auto& starts = static_cast<CBandEnergyFingerprinter&>(*fingerprinter).GetBandStarts();
  const float binWidth = static_cast<float>(5512.5 / n);
  // Rounds 200 and 2100 Hz to the nearest bin. With n = 2048 a bin is 2.69 Hz wide, so the energy
  // below runs over bins 74 to 779.
  const int lo = static_cast<int>(200 / binWidth + 0.5);
  const int hi = static_cast<int>(2100 / binWidth + 0.5);
  std::array<float, 32> previous{};
  size_t loud = 0;
  for (size_t f = 0; f < listener.spectra.size(); ++f) {
    const std::vector<float>& p = listener.spectra[f];
    float e[70];
    for (int b = 0; b < 70; ++b) {
      e[b] = 0.0f;
      // A sub-bin is a quarter of a bin, and (i + 2) / 4 rounds to the nearest one: sub-bins 298
      // to 301 all read bin 75. The sum is kept in float, so each addition rounds, and adding in
      // another order or multiplying by the count could change the last bit.
      for (int i = starts[b]; i < starts[b + 1]; ++i) e[b] += p[(i + 2) / 4];
    }
    std::array<float, 32> d;
    for (int k = 0; k < 32; ++k) {
      // Three neighbouring bands less the next three, moving up two bands per index: index 0 takes
      // bands 0 to 5 and index 31 takes bands 62 to 67. The cast of the first term makes the whole
      // expression double.
      const double sum = static_cast<double>(e[2 * k]) + e[2 * k + 2] + e[2 * k + 1] -
                         e[2 * k + 3] - e[2 * k + 4] - e[2 * k + 5];
      d[k] = static_cast<float>(sum - previous[k]);
      // The difference uses the sum in double, while the next frame gets it rounded to float.
      // Rounding at another point could turn the sign of a difference close to zero and with it a
      // bit of the word.
      previous[k] = static_cast<float>(sum);
    }
    double energy = 0;
    for (int k = lo; k < hi; ++k) energy += p[k];
    // For n = 2048 the frame is silent when the energy is under 32 * 8 * 2048 * 2048 = 2^30.
    const bool silent = energy / (8.0 * n * n) < 32.0f;
    // The first frame has filled `previous` by now, which the second needs, but it has no record,
    // so spectrum f belongs to record f - 1.
    if (f == 0) continue;
    const Emitted& got = sink.records[f - 1];
    // Checked for silent frames as well: the mask comes from the differences even where the word
    // is random.
    EXPECT_EQ(got.mask, SelectWeakBits(d, 8)) << f;
    if (silent) continue;
    ++loud;
    uint32_t word = 0;
    for (int k = 0; k < 32; ++k) word |= (d[k] > 0 ? 1u : 0u) << (31 - k);
    ASSERT_EQ(got.word, word) << f;
  }
  // Silent frames skip the word check, so more than half of the frames must have reached it.
  EXPECT_GT(loud, sink.records.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(BothConfigurations, FingerprinterTest,
                         ::testing::Values(kThreeSecondConfiguration, kSixSecondConfiguration));

// A fingerprinter whose differences come from the test.
class ScriptedFingerprinter : public CFingerprinter {
 public:
  ScriptedFingerprinter(int32_t weakBits) : CFingerprinter(3, weakBits, kRandomCongruential) {
    Init(3);
  }
  // Stands in for the band analysis: the base class calls it once per frame, so `next` must be set
  // before the write that completes that frame.
  void ComputeDifferences() override { GetDifferences() = next; }
  int32_t Flush() override { return 0; }
  int32_t Close() override {
    Reset();
    SetState(kStageClosed);
    return 0;
  }
  std::array<float, 32> next{};
};

TEST(FingerprinterWeakBits, SignsAndTheWeakestBitsOfScriptedDifferences) {
  // The differences do not depend on these samples, but they must be loud enough for the frames
  // not to count as silent, or the words would be random instead of the signs.
  const std::vector<float> music = Music(1.0, 10);
  uint32_t seed = 12345;
  // Counts outside the range are brought into it: -3 acts as 0, and 33 and 1000 act as 32.
  for (int32_t weakBits : {0, 1, 8, 31, 32, -3, 33, 1000}) {
    ScriptedFingerprinter fingerprinter(weakBits);
    RecordSink sink;
    fingerprinter.SetNext(&sink);
    fingerprinter.Open();
    std::vector<std::array<float, 32>> scripts;
    CSampleChunk chunk;
    chunk.step = kStep;
    chunk.data = music.data();
    for (int frame = 0; frame < 20; ++frame) {
      // Few distinct magnitudes of both signs, and zeros, so that ties are common.
      for (float& d : fingerprinter.next) {
        seed = seed * 1103515245u + 12345u;
        // Gives one of seven values from -1.5 to 1.5 in steps of 0.5. They have four magnitudes,
        // so 32 differences must contain ties.
        d = static_cast<float>(static_cast<int>((seed >> 16) % 7) - 3) * 0.5f;
      }
      scripts.push_back(fingerprinter.next);
      // The first write fills a whole frame and each later one adds a single hop, so one write
      // uses one script.
      chunk.count = frame == 0 ? 2048 : 64;
      ASSERT_EQ(fingerprinter.Write(chunk), 0);
      chunk.data += chunk.count;
    }
    ASSERT_EQ(sink.records.size(), 19u);
    for (size_t i = 0; i < sink.records.size(); ++i) {
      // Script 0 went to the first frame, which has no record.
      const std::array<float, 32>& d = scripts[i + 1];
      uint32_t signs = 0;
      // A difference of exactly zero gives a 0 bit, as a negative one does.
      for (int k = 0; k < 32; ++k) signs |= (d[k] > 0 ? 1u : 0u) << (31 - k);
      EXPECT_EQ(sink.records[i].word, signs);
      const int count = std::clamp(weakBits, 0, 32);
      EXPECT_EQ(sink.records[i].mask, SelectWeakBits(d, count)) << weakBits << " " << i;
    }
  }
}

TEST(FingerprinterStates, WrongStatesAndConfigurations) {
  std::unique_ptr<CFingerprinter> fingerprinter(CreateFingerprinter(6, 8, kRandomCongruential));
  ASSERT_NE(fingerprinter, nullptr);
  RecordSink sink;
  fingerprinter->SetNext(&sink);
  const std::vector<float> music = Music(1.0, 11);
  CSampleChunk chunk;
  chunk.data = music.data();
  chunk.count = static_cast<uint32_t>(music.size());
  EXPECT_EQ(fingerprinter->Write(chunk), kStageWrongState);
  EXPECT_EQ(fingerprinter->SetWeakBitCount(4), kStageOk);
  EXPECT_EQ(fingerprinter->Open(), kStageOk);
  EXPECT_EQ(fingerprinter->Open(), kStageWrongState);
  // The configuration and the weak-bit count can change only while the stage is closed; the same
  // calls succeed before Open or after Close.
  EXPECT_EQ(fingerprinter->Init(3), kStageWrongState);
  EXPECT_EQ(fingerprinter->SetWeakBitCount(8), kStageWrongState);
  EXPECT_EQ(fingerprinter->GetFrameSize(), 4096);
  EXPECT_EQ(fingerprinter->Close(), kStageOk);

  // Entries without frames are refused and leave the stage as it was.
  for (uint32_t configuration : {0u, 1u, 5u, 7u, 1000u}) {
    EXPECT_EQ(fingerprinter->Init(configuration), kStageBadArgument) << configuration;
    EXPECT_EQ(CreateFingerprinter(configuration, 8, kRandomCongruential), nullptr);
  }
  // Still the size of configuration 6, so a refused Init has not half replaced the settings.
  EXPECT_EQ(fingerprinter->GetFrameSize(), 4096);
  EXPECT_EQ(fingerprinter->Init(3), kStageOk);
  EXPECT_EQ(fingerprinter->GetFrameSize(), 2048);
  EXPECT_EQ(fingerprinter->GetHop(), 64);
  fingerprinter->Open();
  EXPECT_EQ(fingerprinter->Write(chunk), kStageOk);
  EXPECT_EQ(sink.records.size(), (music.size() - 2048) / 64);
  // The weak-bit count of 4 set before the first Open outlasts both the Close and the change of
  // configuration.
  EXPECT_EQ(__builtin_popcount(sink.records[0].mask), 4);

  CFingerprinter* raw = CreateFingerprinter(3, 8, kRandomXorTable);
  ASSERT_NE(raw, nullptr);
  // Takes the address of the pointer so that it can clear it for the caller. A null address is
  // accepted too.
  DestroyFingerprinter(&raw);
  EXPECT_EQ(raw, nullptr);
  DestroyFingerprinter(nullptr);
}

TEST(BandLayout, BandStartsOnTheSubBinGridAndWhatBandZeroHolds) {
  // 71 borders enclose 70 bands. A sub-bin here is 5512.5 / 2048 / 4 = 0.673 Hz wide, so 298 to
  // 3121 spans about 200 to 2100 Hz. With frames of 4096 samples it is half as wide, and the
  // borders are about twice as high.
  const int32_t expected2048[71] = {
      298,  308,  318,  329,  340,  352,  364,  377,  389,  403,  416,  431,  445,  460,  476,
      492,  509,  527,  545,  563,  582,  602,  623,  644,  666,  689,  712,  737,  762,  788,
      815,  843,  871,  901,  932,  964,  996,  1031, 1066, 1102, 1140, 1179, 1219, 1261, 1304,
      1348, 1394, 1442, 1491, 1542, 1595, 1649, 1705, 1764, 1824, 1886, 1950, 2017, 2086, 2157,
      2231, 2307, 2386, 2467, 2552, 2639, 2729, 2822, 2918, 3018, 3121};
  const int32_t expected4096[71] = {
      595,  615,  636,  658,  680,  704,  728,  753,  778,  805,  832,  861,  890,  920,  952,
      984,  1018, 1053, 1089, 1126, 1164, 1204, 1245, 1288, 1332, 1377, 1424, 1473, 1523, 1575,
      1629, 1685, 1742, 1802, 1863, 1927, 1992, 2061, 2131, 2204, 2279, 2357, 2437, 2521, 2607,
      2696, 2788, 2883, 2981, 3083, 3189, 3297, 3410, 3527, 3647, 3772, 3900, 4034, 4171, 4314,
      4461, 4614, 4771, 4934, 5103, 5277, 5457, 5644, 5836, 6036, 6242};
  for (int32_t n : {2048, 4096}) {
    CBandLayout layout;
    layout.Build(n);
    for (int b = 0; b < 71; ++b) {
      EXPECT_EQ(layout.GetStarts()[b], n == 2048 ? expected2048[b] : expected4096[b]) << b;
    }
    // The sums read no bin past the spectrum.
    EXPECT_LE(layout.GetEndBin(), n / 2 + 1);
    // Band 0 starts in bin (298 + 2) / 4 = 75 for the short frames and (595 + 2) / 4 = 149 for the
    // long ones, within the limits of 75 and 150.
    EXPECT_LE(layout.GetFirstBin(), 75 * n / 2048);
  }
  // Band 0 of the 2048-sample frames: sub-bins 298..307, four of bin 75, four of 76, two of 77.
  CBandLayout layout;
  layout.Build(2048);
  std::vector<float> power(1025, 0.0f);
  // Powers of ten let the expected sum show how often each bin was read: 244 is four times bin 75,
  // four times bin 76 and twice bin 77.
  power[75] = 1.0f;
  power[76] = 10.0f;
  power[77] = 100.0f;
  float energy[CBandLayout::kBandsSummed];
  layout.Sum(power.data(), energy);
  EXPECT_EQ(energy[0], 244.0f);
  EXPECT_EQ(energy[1], 200.0f);  // sub-bins 308..317 begin with two of bin 77
}

}  // namespace
}  // namespace sonvik
