// The stages wired as the generator wires them: source, resampler, splitter, the three-second and
// six-second fingerprinters and their collectors.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fingerprint/records/fingerprint_parameters.h"
#include "fingerprint/stages/audio_source.h"
#include "fingerprint/stages/band_energy_fingerprinter.h"
#include "fingerprint/stages/resampler.h"
#include "fingerprint/stages/splitter.h"
#include "fingerprint/stages/sub_fingerprint_collector.h"
#include "tests/support/audio/music.h"
#include "tests/support/fingerprint/reference_fingerprint.h"

namespace sonvik {
namespace {

// The output vectors are declared ahead of the collectors that hold their addresses, so they are
// built first and destroyed last. The stages point at one another, which ties the wiring to this
// object's place in memory.
class Chain {
 public:
  Chain()
      : three_(CreateFingerprinter(kThreeSecondConfiguration, 8, kRandomCongruential)),
        six_(CreateFingerprinter(kSixSecondConfiguration, 8, kRandomCongruential)),
        collectorThree_(&streamThree),
        collectorSix_(&streamSix) {
    source_.SetNext(&resampler_);
    resampler_.SetNext(&splitter_);
    splitter_.SetNext(three_.get());
    splitter_.SetSecondOutput(six_.get());
    three_->SetNext(&collectorThree_);
    six_->SetNext(&collectorSix_);
    // Opened from the collectors back to the source, so that a stage's receiver is open before the
    // stage itself. The check is an EXPECT because ASSERT contains a return statement that a
    // constructor cannot have.
    for (CStageControl* stage :
         std::initializer_list<CStageControl*>{&collectorThree_, &collectorSix_, three_.get(),
                                               six_.get(), &splitter_, &resampler_, &source_}) {
      EXPECT_EQ(stage->Open(), kStageOk);
    }
  }

  int32_t Push(const uint8_t* pcm, uint32_t frames, uint32_t rate, int bits, int channels) {
    return source_.PushAudio(pcm, frames, rate, static_cast<uint32_t>(bits),
                             static_cast<uint32_t>(channels), kAudioLinearPcm);
  }
  int32_t Flush() { return source_.Flush(); }

  std::vector<uint32_t> streamThree;
  std::vector<uint32_t> streamSix;

 private:
  CAudioSource source_;
  CResampler resampler_;
  CSplitter splitter_;
  std::unique_ptr<CFingerprinter> three_;
  std::unique_ptr<CFingerprinter> six_;
  CSubFingerprintCollector collectorThree_;
  CSubFingerprintCollector collectorSix_;
};

std::vector<uint8_t> Music(uint32_t rate, int bits, int channels, double seconds, uint32_t seed) {
  test::MusicOptions options;
  options.sampleRate = static_cast<int>(rate);
  options.channels = channels;
  options.seconds = seconds;
  options.seed = seed;
  const std::vector<float> music = test::MakeMusic(options);
  return bits == 8 ? test::ToPcm8(music) : test::ToPcm16(music);
}

// Sub-fingerprints of a stream of `frames` input frames: the resampler emits one sample per
// rate / 5512.5 input samples from the first, and a fingerprinter one per hop after a frame.
size_t ExpectedCount(size_t frames, uint32_t rate, uint32_t configuration) {
  // `step` / 441 is the number of input samples per output sample in whole numbers: 44100 Hz gives
  // 3528 / 441 = 8, and 8000 Hz gives 640 / 441, about 1.45.
  const size_t step = rate * 2 / 25;
  // The first input sample gives an output sample at once, hence the + 1. Three seconds at 44100
  // Hz are 132300 frames, and 132299 * 441 / 3528 + 1 = 16538 samples. Without the test for zero,
  // `frames - 1` would wrap.
  const size_t samples = frames == 0 ? 0 : (frames - 1) * 441 / step + 1;
  const size_t n = fingerprintConfigurations[configuration].frameSize;
  const size_t h = fingerprintConfigurations[configuration].hop;
  // The frame that fills first gives no word, so only the hops after it count: (16538 - 2048) / 64
  // = 226 words for configuration 3 and (16538 - 4096) / 128 = 97 for configuration 6. The
  // comparison also keeps the unsigned difference from wrapping.
  return samples < n ? 0 : (samples - n) / h;
}

TEST(Chain, EveryFormatGivesTheExpectedCountsAndWords) {
  for (uint32_t rateIndex = 0; rateIndex < kSampleRates.size(); ++rateIndex) {
    const uint32_t rate = kSampleRates[rateIndex];
    for (int bits : {8, 16}) {
      for (int channels : {1, 2}) {
        SCOPED_TRACE(testing::Message()
                     << rate << " Hz, " << bits << " bits, " << channels << " channels");
        const std::vector<uint8_t> pcm = Music(rate, bits, channels, 3.0, rateIndex + 20);
        const size_t frames = pcm.size() / static_cast<size_t>(bits / 8 * channels);
        Chain chain;
        ASSERT_EQ(chain.Push(pcm.data(), static_cast<uint32_t>(frames), rate, bits, channels), 0);
        EXPECT_EQ(chain.streamThree.size(), ExpectedCount(frames, rate, 3));
        EXPECT_EQ(chain.streamSix.size(), ExpectedCount(frames, rate, 6));

        // The reference mixes and decimates the same bytes in double precision, so this comparison
        // covers the whole path from PCM to words, not just the last stage.
        const std::vector<double> resampled =
            test::ReferenceDecimate(test::ReferenceMix(pcm, bits, channels), rateIndex);
        for (uint32_t configuration : {3u, 6u}) {
          const auto& got = configuration == 3 ? chain.streamThree : chain.streamSix;
          const auto expected = test::ReferenceSubFingerprints(
              resampled, static_cast<int>(fingerprintConfigurations[configuration].frameSize),
              static_cast<int>(fingerprintConfigurations[configuration].hop));
          ASSERT_EQ(got.size(), expected.size());
          const test::BitComparison c = test::CompareWords(got, expected);
          // The reference marks the words that would be random, and those cannot be compared.
          // Requiring more than nine tenths of the words keeps a low error rate from resting on a
          // handful of them.
          EXPECT_GT(c.comparedWords, static_cast<int64_t>(expected.size() * 9 / 10));
          // Rounding may flip a bit whose difference is close to zero. Over 226 words, or 7232
          // bits, the limit allows 7 differing bits.
          EXPECT_LT(c.errorRate, 0.001)
              << configuration << ": " << c.differentBits << " of " << c.comparedWords << " words";
        }
      }
    }
  }
}

// Whole-frame writes of any sizes, from buffers at any byte alignment, give the same streams.
TEST(Chain, HowTheAudioIsCutIntoWritesChangesNothing) {
  struct Format {
    uint32_t rate;
    int bits;
    int channels;
  };
  // One rate that divides evenly to 5512.5 Hz, one that needs a fractional step, and between them
  // both sample sizes and both channel counts.
  for (const Format& f : {Format{44100, 16, 2}, Format{8000, 8, 1}, Format{22050, 16, 1}}) {
    const std::vector<uint8_t> pcm = Music(f.rate, f.bits, f.channels, 4.0, 31);
    const size_t bytesPerFrame = static_cast<size_t>(f.bits / 8) * static_cast<size_t>(f.channels);
    const size_t frames = pcm.size() / bytesPerFrame;
    Chain whole;
    ASSERT_EQ(whole.Push(pcm.data(), static_cast<uint32_t>(frames), f.rate, f.bits, f.channels), 0);
    // Two empty streams would compare equal, so the reference run must have produced words.
    ASSERT_FALSE(whole.streamSix.empty());

    // Each list is repeated until the audio is used up. The sizes include single frames, sizes
    // just under and over the source's chunk of 1000, and pushes that the source has to cut
    // itself.
    const std::vector<std::vector<size_t>> cutLists = {{1}, {999, 1001}, {4096, 3, 77}, {12345}};
    size_t alignment = 0;
    for (const std::vector<size_t>& cuts : cutLists) {
      Chain cut;
      std::vector<uint8_t> storage(pcm.size() + 8);
      // The offsets run 1, 2, 3, 0 over the four lists, so 16-bit samples also start at odd
      // addresses. The 8 spare bytes of the storage leave room for the shift.
      uint8_t* copy = storage.data() + (++alignment % 4);
      std::memcpy(copy, pcm.data(), pcm.size());
      size_t done = 0;
      for (size_t i = 0; done < frames; ++i) {
        // The last write is shortened to the frames that remain.
        const size_t n = std::min(cuts[i % cuts.size()], frames - done);
        ASSERT_EQ(cut.Push(copy + done * bytesPerFrame, static_cast<uint32_t>(n), f.rate, f.bits,
                           f.channels),
                  0);
        done += n;
      }
      EXPECT_EQ(cut.streamThree, whole.streamThree) << f.rate << " " << cuts[0];
      EXPECT_EQ(cut.streamSix, whole.streamSix) << f.rate << " " << cuts[0];
    }
  }
}

TEST(Chain, FlushEndsTheStreamInEveryStage) {
  const std::vector<uint8_t> pcm = Music(11025, 16, 1, 2.0, 40);
  const uint32_t frames = static_cast<uint32_t>(pcm.size() / 2);
  Chain chain;
  ASSERT_EQ(chain.Push(pcm.data(), frames, 11025, 16, 1), 0);
  // Copied before the flush, because the chain's vectors are emptied and filled again for the
  // second stream.
  const std::vector<uint32_t> first = chain.streamThree;
  EXPECT_EQ(chain.Flush(), 0);
  chain.streamThree.clear();
  chain.streamSix.clear();
  ASSERT_EQ(chain.Push(pcm.data(), frames, 11025, 16, 1), 0);
  // The second stream starts afresh: same audio, same words.
  EXPECT_EQ(chain.streamThree, first);
}

}  // namespace
}  // namespace sonvik
