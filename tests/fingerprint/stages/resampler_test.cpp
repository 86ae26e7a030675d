/*
 * Feeds generated PCM through a source and a resampler into a recorder, then compares the recorded
 * stream of 5512.5 samples per second with references that see the whole input at once. The filter
 * table is checked first, since every output sample is built from it. The other tests share a
 * fixture in which filter history and recorded samples outlive a push, so before a second stream a
 * test flushes or reopens the resampler and clears the recorder.
 */
#include "fingerprint/stages/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "fingerprint/stages/audio_source.h"
#include "fingerprint/stages/resampler_filters.h"
#include "tests/support/audio/music.h"
#include "tests/support/fingerprint/expected_filters.h"
#include "tests/support/fingerprint/reference_fingerprint.h"

namespace sonvik {
namespace {

// Collects the resampler's output as one stream.
class SampleRecorder : public CSinkStage<CSampleChunk> {
 public:
  int32_t OnWrite(const CSampleChunk& chunk) override {
    // While no samples have arrived, each chunk replaces first, so it ends up as the chunk that
    // holds sample 0 even if empty ones came before.
    if (samples.empty()) first = chunk;
    starts.push_back(chunk.position.InSeconds());
    startIndex.push_back(samples.size());
    steps.push_back(chunk.step);
    samples.insert(samples.end(), chunk.data, chunk.data + chunk.count);
    return 0;
  }
  std::vector<float> samples;
  std::vector<double> starts;
  std::vector<size_t> startIndex;
  std::vector<double> steps;
  CSampleChunk first;
};

struct Format {
  uint32_t rate;
  int bits;
  int channels;
};

std::vector<uint8_t> Music(const Format& f, double seconds, uint32_t seed) {
  test::MusicOptions options;
  options.sampleRate = static_cast<int>(f.rate);
  options.channels = f.channels;
  options.seconds = seconds;
  options.seed = seed;
  const std::vector<float> music = test::MakeMusic(options);
  return f.bits == 8 ? test::ToPcm8(music) : test::ToPcm16(music);
}

// Chain of source, resampler and recorder. Members are destroyed in reverse order, so no stage
// outlives the one it writes to. Only the resampler is opened here, and a test must close it
// before setting a speed.
class ResamplerTest : public ::testing::Test {
 protected:
  ResamplerTest() {
    resampler.SetNext(&recorder);
    source.SetNext(&resampler);
    EXPECT_EQ(resampler.Open(), kStageOk);
  }

  // Pushes `pcm` through the source in pieces of the given frame counts, cycling.
  void Push(const std::vector<uint8_t>& pcm, const Format& f, const std::vector<uint32_t>& cuts) {
    // cuts must not be empty or hold only zeros, or the loop below would divide by zero or never
    // end. Bytes after the last whole frame are left out.
    const size_t bytesPerFrame = static_cast<size_t>(f.bits / 8) * static_cast<size_t>(f.channels);
    const size_t frames = pcm.size() / bytesPerFrame;
    size_t done = 0;
    for (size_t i = 0; done < frames; ++i) {
      const uint32_t n =
          static_cast<uint32_t>(std::min<size_t>(cuts[i % cuts.size()], frames - done));
      ASSERT_EQ(source.PushAudio(pcm.data() + done * bytesPerFrame, n, f.rate,
                                 static_cast<uint32_t>(f.bits), static_cast<uint32_t>(f.channels),
                                 kAudioLinearPcm),
                0);
      done += n;
    }
  }

  SampleRecorder recorder;
  CResampler resampler;
  CAudioSource source;
};

TEST(ResamplerFilters, EveryTapIsTheExpectedFloat) {
  for (size_t rate = 0; rate < kResamplerFilters.size(); ++rate) {
    for (int j = 0; j < kResamplerHalfTaps; ++j) {
      EXPECT_EQ(kResamplerFilters[rate][j], test::kExpectedFilterHalves[rate][j])
          << kSampleRates[rate] << " Hz, tap " << j;
    }
  }
}

// A row holds one half of a symmetric filter, so each coefficient counts twice. A sum of 1 keeps a
// constant input at its level.
TEST(ResamplerFilters, EveryRowSumsToOne) {
  for (const auto& row : kResamplerFilters) {
    double sum = 0;
    for (float c : row) sum += 2.0 * c;
    EXPECT_NEAR(sum, 1.0, 6e-8);  // within half a float step of 1
  }
  EXPECT_FLOAT_EQ(kResamplerFilters[0][0], -0.00340632815f);
  EXPECT_FLOAT_EQ(kResamplerFilters[7][7], 0.139897138f);
  EXPECT_FLOAT_EQ(kResamplerFilters[9][3], 0.046806246f);
}

// Every rate, sample size and channel count, cut unevenly: the stream equals a plain computation
// over the whole input, and each chunk is stamped with the time of its first sample.
TEST_F(ResamplerTest, EveryFormatMatchesAPlainComputationOverTheWholeStream) {
  // Pieces of 1 and 7 frames are shorter than the 16 frames a filter window spans, so the history
  // has to carry over several chunks.
  const std::vector<uint32_t> cuts = {1000, 1, 333, 31, 2048, 7, 999};
  for (uint32_t rateIndex = 0; rateIndex < kSampleRates.size(); ++rateIndex) {
    for (int bits : {8, 16}) {
      for (int channels : {1, 2}) {
        SCOPED_TRACE(testing::Message() << kSampleRates[rateIndex] << " Hz, " << bits << " bits, "
                                        << channels << " channels");
        const Format f{kSampleRates[rateIndex], bits, channels};
        const std::vector<uint8_t> pcm = Music(f, 0.7, rateIndex + 1);
        recorder.samples.clear();
        recorder.starts.clear();
        recorder.startIndex.clear();
        recorder.steps.clear();
        ASSERT_EQ(resampler.Flush(), 0);  // a sink's flush answers 0
        // Chunk times follow the source's clock, so its reading after the flush is subtracted
        // below instead of assuming that it restarts at 0.
        const double start = source.GetPosition().InSeconds();
        Push(pcm, f, cuts);

        const std::vector<double> expected =
            test::ReferenceDecimate(test::ReferenceMix(pcm, bits, channels), rateIndex);
        ASSERT_EQ(recorder.samples.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
          ASSERT_NEAR(recorder.samples[i], expected[i], 0.02 + 1e-6 * std::fabs(expected[i])) << i;
        }
        const double outputStep = 1.0 / 5512.5;
        for (size_t c = 0; c < recorder.starts.size(); ++c) {
          EXPECT_NEAR(recorder.steps[c], outputStep, 1e-15);
          // startIndex equals expected.size() only for a chunk that brought no samples at the very
          // end, which has no first sample to time.
          if (recorder.startIndex[c] < expected.size()) {
            EXPECT_NEAR(recorder.starts[c] - start, recorder.startIndex[c] * outputStep, 1e-9);
          }
        }
      }
    }
  }
}

// Sample for sample, the stream is the folded filter of the mix evaluated as written: each pair
// of taps added in double, times its coefficient, the eight terms added in order, interpolated
// between whole read positions, stored as float.
TEST_F(ResamplerTest, EverySampleIsTheFilterEvaluatedInItsOrder) {
  for (uint32_t rateIndex :
       {7u, 8u, 1u}) {  // whole steps at 44100 Hz, fractional at 48000 and 8000
    const Format f{kSampleRates[rateIndex], 16, 1};
    const std::vector<uint8_t> pcm = Music(f, 0.3, 50);
    resampler.Flush();
    recorder.samples.clear();
    Push(pcm, f, {1000, 37});
    std::vector<float> x(32, 0.0f);  // the fresh history
    for (double v : test::ReferenceMix(pcm, 16, 1)) x.push_back(static_cast<float>(v));
    const auto& c = test::kExpectedFilterHalves[rateIndex];
    // x[32 + p] is input frame p. The pairs close in from the ends of the window: j = 0 adds
    // frames p - 15 and p, j = 7 adds frames p - 8 and p - 7. The zeros in front cover the
    // negative frames.
    auto filter = [&](int64_t p) {
      double sum = 0.0;
      for (int j = 0; j < 8; ++j) {
        sum += c[j] * (static_cast<double>(x[32 + p - 15 + j]) + x[32 + p - j]);
      }
      return sum;
    };
    // Input frames per output sample in units of 1/441, as rate / 5512.5 equals (rate * 2 / 25) /
    // 441. 44100 Hz gives 3528, exactly 8 frames; 48000 Hz gives 3840, about 8.71.
    const int64_t step = kSampleRates[rateIndex] * 2 / 25;
    ASSERT_FALSE(recorder.samples.empty());
    for (size_t m = 0; m < recorder.samples.size(); ++m) {
      // At 48000 Hz sample 1 lies at 3840 / 441, so p = 8 and phase = 312, which mixes about 0.29
      // of filter(8) with 0.71 of filter(9).
      const int64_t p = static_cast<int64_t>(m) * step / 441;
      const int64_t phase = static_cast<int64_t>(m) * step % 441;
      const double g = phase / 441.0;
      // At phase 0 filter(p + 1) is not evaluated; for a sample that falls on the last input frame
      // it would read past the end of x.
      const float expected =
          static_cast<float>(phase == 0 ? filter(p) : (1 - g) * filter(p) + g * filter(p + 1));
      ASSERT_EQ(recorder.samples[m], expected) << kSampleRates[rateIndex] << " Hz, sample " << m;
    }
  }
}

TEST_F(ResamplerTest, CountsFollowTheRateRatio) {
  const Format f{44100, 16, 1};
  const std::vector<uint8_t> pcm(2000 * 2);
  Push(pcm, f, {1000});
  ASSERT_EQ(recorder.starts.size(), 2u);
  EXPECT_EQ(recorder.startIndex[1], 125u);
  EXPECT_EQ(recorder.samples.size(), 250u);

  // At 8000 Hz a chunk of 1000 frames gives 689 or 690 samples, 689.0625 on average.
  resampler.Flush();
  recorder.samples.clear();
  const Format slow{8000, 8, 2};
  Push(std::vector<uint8_t>(16 * 1000 * 2, 128), slow, {1000});
  // Counts the outputs whose read position does not pass frame 15999: 15999 * 441 / 640 is 11024
  // in whole numbers, and sample 0 makes it 11025.
  EXPECT_EQ(recorder.samples.size(), static_cast<size_t>(15999 * 441 / 640 + 1));
}

TEST_F(ResamplerTest, FirstSampleAndFullScale) {
  const Format f{44100, 16, 1};
  std::vector<uint8_t> pcm;
  for (int i = 0; i < 1000; ++i) {
    pcm.push_back(0xFF);
    pcm.push_back(0x7F);  // 32767
  }
  Push(pcm, f, {1000});
  // Fresh history: the first output sees fifteen zeros and x[0].
  EXPECT_EQ(recorder.samples[0], static_cast<float>(test::kExpectedFilterHalves[7][0] * 65534.0));
  EXPECT_EQ(recorder.first.position.InSeconds(), 0.0);
  // Outputs 0 and 1 still reach into the zero history. Output 2 reads at frame 16, whose window
  // covers frames 1 to 16, all at full scale. Mono counts double, hence 2 * 32767 = 65534.
  for (size_t i = 2; i < recorder.samples.size(); ++i) {
    ASSERT_NEAR(recorder.samples[i], 65534.0, 65534.0 * 1e-7) << i;
  }

  resampler.Flush();
  recorder.samples.clear();
  Push(std::vector<uint8_t>(3000, 128), {22050, 8, 1}, {1000});
  for (float s : recorder.samples) ASSERT_EQ(s, 0.0f);
}

TEST_F(ResamplerTest, SpeedChangeReadsTheStreamFasterOrSlower) {
  for (float speed : {1.5f, 0.75f, 0.333f}) {
    for (const Format& f : {Format{44100, 16, 2}, Format{8000, 8, 1}}) {
      SCOPED_TRACE(testing::Message() << speed << " " << f.rate);
      // SetSpeed is refused while open. This loop never flushes, so closing and reopening has to
      // drop the history of the previous pass, because the reference starts from nothing.
      resampler.Close();
      ASSERT_EQ(resampler.SetSpeed(speed), kStageOk);
      resampler.Open();
      recorder.samples.clear();
      recorder.steps.clear();
      const std::vector<uint8_t> pcm = Music(f, 0.5, 9);
      Push(pcm, f, {1000, 17, 450});
      const int thousandths = static_cast<int>(speed * 1000 + 0.5);
      const std::vector<double> expected = test::ReferenceDecimate(
          test::ReferenceSpeedChange(test::ReferenceMix(pcm, f.bits, f.channels), thousandths),
          f.rate == 8000 ? 1 : 7);
      ASSERT_EQ(recorder.samples.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NEAR(recorder.samples[i], expected[i], 0.05 + 1e-6 * std::fabs(expected[i])) << i;
      }
      // The step is counted in source time: at speed 1.5 each output sample moves on by 1.5 /
      // 5512.5 seconds, about 0.272 ms.
      EXPECT_NEAR(recorder.steps.back(), thousandths / 1000.0 / 5512.5, 1e-15);
    }
  }
}

TEST_F(ResamplerTest, SetSpeedOnlyWhileClosedAndOnlyForSpeedsThatMove) {
  EXPECT_EQ(resampler.SetSpeed(2.0f), kStageWrongState);
  resampler.Close();
  EXPECT_EQ(resampler.SetSpeed(1.0004f), kStageOk);
  EXPECT_EQ(resampler.GetSpeed(), 1000);
  EXPECT_EQ(resampler.SetSpeed(1.25f), kStageOk);
  // A refused speed leaves the last accepted one, 1250, in force. 0.0009 is below one thousandth,
  // and 3e9 would be 3e12 thousandths, more than 32 bits hold.
  for (float bad : {0.0009f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity(), 3e9f}) {
    EXPECT_EQ(resampler.SetSpeed(bad), kStageBadArgument) << bad;
    EXPECT_EQ(resampler.GetSpeed(), 1250);
  }
  EXPECT_EQ(resampler.SetSpeed(0.001f), kStageOk);
  EXPECT_EQ(resampler.GetSpeed(), 1);
  // The slowest speed still ends: one input frame becomes a thousand.
  resampler.Open();
  Push(std::vector<uint8_t>(2 * 100), {44100, 16, 1}, {100});
  // Input frame 99 lands at 99000 after slowing; one output per 8 of those gives 12375, and sample
  // 0 makes it 12376.
  EXPECT_EQ(recorder.samples.size(), static_cast<size_t>(99 * 1000 * 441 / 3528 + 1));

  CResampler refused(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(refused.GetSpeed(), 1000);
}

TEST_F(ResamplerTest, RefusesOutsideTheOpenStateAndInvalidChunks) {
  CAudioChunk chunk;
  std::vector<uint8_t> pcm(200);
  chunk.data = pcm.data();
  chunk.frames = 100;
  chunk.bitsPerSample = 16;
  chunk.channels = 1;
  chunk.SetSampleRate(44100);
  chunk.step = 1.0 / 44100;
  resampler.Close();
  EXPECT_EQ(resampler.Write(chunk), kStageWrongState);
  resampler.Open();
  // 100 frames of 24 bits would take 300 bytes and pcm holds 200, so the refusal has to come
  // before the data is read.
  chunk.bitsPerSample = 24;
  EXPECT_EQ(resampler.Write(chunk), kStageBadArgument);
  EXPECT_TRUE(recorder.samples.empty());
  chunk.bitsPerSample = 16;
  EXPECT_EQ(resampler.Write(chunk), kStageOk);
  EXPECT_EQ(recorder.samples.size(), 13u);
}

}  // namespace
}  // namespace sonvik
