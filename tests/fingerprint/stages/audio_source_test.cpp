/*
 * Drives the audio source alone and looks at what reaches the next stage. The fixture connects a
 * sink that copies each chunk as it arrives and can refuse one by number; the tests push linear or
 * companded buffers and compare the recorded chunks and the source's position with values worked
 * out from frame count and rate. They fix the cutting into chunks of at most 1000 frames, the
 * refusal of bad formats before the buffer is touched, and what is counted when the sink fails.
 */
#include "fingerprint/stages/audio_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fingerprint/stages/g711.h"

namespace sonvik {
namespace {

// A chunk carries a bare pointer to its samples, so the bytes are copied here and can be compared
// after the push has returned.
struct SeenChunk {
  uint32_t frames;
  CStreamPosition position;
  double step;
  uint32_t bitsPerSample;
  uint32_t channels;
  int32_t rateIndex;
  std::vector<uint8_t> bytes;
};

// Keeps a copy of every chunk; refuses the chunk numbered `failAt` with 5.
class ChunkRecorder : public CSinkStage<CAudioChunk> {
 public:
  int32_t OnWrite(const CAudioChunk& chunk) override {
    // For 1000 stereo frames of 16 bits this is 1000 * 2 * 16 / 8 = 4000 bytes.
    const size_t bytes = size_t{chunk.frames} * chunk.channels * chunk.bitsPerSample / 8;
    chunks.push_back({chunk.frames, chunk.position, chunk.step, chunk.bitsPerSample, chunk.channels,
                      chunk.rateIndex, std::vector<uint8_t>(chunk.data, chunk.data + bytes)});
    // The chunk is already stored, so `failAt` counts from 1, and its default of -1 matches no
    // chunk.
    return static_cast<int>(chunks.size()) == failAt ? 5 : 0;
  }
  std::vector<SeenChunk> chunks;
  int failAt = -1;
};

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() { source.SetNext(&recorder); }
  double Position() const { return source.GetPosition().InSeconds(); }

  ChunkRecorder recorder;
  CAudioSource source;
};

TEST_F(AudioSourceTest, CutsIntoChunksOfAThousandFramesStampedWithTheirTime) {
  std::vector<uint8_t> pcm(2500 * 4);
  // The pattern repeats every 256 bytes. A full chunk is 4000 bytes, no multiple of that, so a
  // chunk sent twice or out of order fails the comparison below.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(source.PushAudio(pcm.data(), 2500, 8000, 16, 2, kAudioLinearPcm), 0);
  ASSERT_EQ(recorder.chunks.size(), 3u);
  const uint32_t frames[] = {1000, 1000, 500};
  const double starts[] = {0.0, 1000.0 / 8000, 2000.0 / 8000};
  size_t offset = 0;
  for (int i = 0; i < 3; ++i) {
    const SeenChunk& c = recorder.chunks[i];
    EXPECT_EQ(c.frames, frames[i]);
    EXPECT_DOUBLE_EQ(c.position.InSeconds(), starts[i]);
    EXPECT_DOUBLE_EQ(c.step, 1.0 / 8000);
    EXPECT_EQ(c.rateIndex, 1);
    EXPECT_EQ(c.bitsPerSample, 16u);
    EXPECT_EQ(c.channels, 2u);
    EXPECT_EQ(std::memcmp(c.bytes.data(), pcm.data() + offset, c.bytes.size()), 0);
    offset += c.bytes.size();
  }
  EXPECT_EQ(offset, pcm.size());
  EXPECT_DOUBLE_EQ(Position(), 2500.0 / 8000);
}

TEST_F(AudioSourceTest, OneSecondAtEachRateEndsOnTheWholeSecond) {
  for (uint32_t rate : kSampleRates) {
    // A new source for each rate, so that its position starts from 0 and ends at one second.
    CAudioSource fresh;
    fresh.SetNext(&recorder);
    std::vector<uint8_t> pcm(rate);
    ASSERT_EQ(fresh.PushAudio(pcm.data(), rate, rate, 8, 1, kAudioLinearPcm), 0);
    const CStreamPosition end = fresh.GetPosition();
    EXPECT_NEAR(end.InSeconds(), 1.0, 1e-12) << rate;
  }
}

TEST_F(AudioSourceTest, RefusedFormatsSendNothingAndKeepThePosition) {
  std::vector<uint8_t> pcm(4000);
  ASSERT_EQ(source.PushAudio(pcm.data(), 100, 44100, 16, 2, kAudioLinearPcm), 0);
  const double before = Position();
  struct Case {
    uint32_t frames, rate, bits, channels, format;
  };
  // The first group varies bits, channels and rate; in the zero-channel row the companded format
  // does not excuse the bad channel count.
  const Case refused[] = {
      {100, 44100, 12, 2, kAudioLinearPcm},
      {100, 44100, 16, 3, kAudioLinearPcm},
      {100, 44000, 16, 2, kAudioLinearPcm},
      {100, 44100, 16, 0, kAudioALaw},
      {100, 7999, 8, 1, kAudioMuLaw},
      // A count with its top bit set is a negative number: refused before anything is read, so
      // the buffer of 4000 bytes is never overrun.
      {0x80000000u, 44100, 16, 2, kAudioLinearPcm},
      {0xFFFFFFFFu, 8000, 8, 1, kAudioALaw},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(source.PushAudio(pcm.data(), c.frames, c.rate, c.bits, c.channels, c.format),
              kStageBadArgument)
        << c.frames << " " << c.rate << " " << c.bits << " " << c.channels;
  }
  // The one chunk is that of the accepted push. The position is compared exactly because a refused
  // call must add nothing to it.
  EXPECT_EQ(recorder.chunks.size(), 1u);
  EXPECT_EQ(Position(), before);
}

TEST_F(AudioSourceTest, RefusedFormatIsCheckedBeforeAnyCodeIsDecoded) {
  // Three channels of mu-law with a count whose product with the channels wraps: nothing may be
  // read from the (absent) buffer.
  EXPECT_EQ(source.PushAudio(nullptr, 0x55555556u, 8000, 8, 3, kAudioMuLaw), kStageBadArgument);
  // The count times three is 0x100000002, which is 2 in 32 bits, so a size test made on the
  // wrapped product would let it through.
  EXPECT_TRUE(recorder.chunks.empty());
}

TEST_F(AudioSourceTest, CompandedAudioArrivesAsSixteenBitSamplesChunkByChunk) {
  for (uint32_t format : {kAudioALaw, kAudioMuLaw}) {
    recorder.chunks.clear();
    // Two channels of 2300 frames arrive as chunks of 1000, 1000 and 300 frames; `code` below runs
    // on across the chunk borders to show that no code is lost or repeated.
    std::vector<uint8_t> codes(2 * 2300);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>(i * 13 + 1);
    // The bits given are ignored: each code is one byte.
    ASSERT_EQ(source.PushAudio(codes.data(), 2300, 16000, 8, 2, format), 0);
    ASSERT_EQ(recorder.chunks.size(), 3u);
    size_t code = 0;
    for (const SeenChunk& c : recorder.chunks) {
      EXPECT_EQ(c.bitsPerSample, 16u);
      ASSERT_EQ(c.bytes.size(), size_t{c.frames} * 2 * 2);
      for (size_t i = 0; i < c.bytes.size() / 2; ++i, ++code) {
        int16_t sample;
        std::memcpy(&sample, c.bytes.data() + 2 * i, 2);
        const int16_t expected =
            format == kAudioALaw ? ALawToLinear(codes[code]) : MuLawToLinear(codes[code]);
        ASSERT_EQ(sample, expected) << code;
      }
    }
    EXPECT_EQ(code, codes.size());
  }
}

TEST_F(AudioSourceTest, FailingChunkStopsTheCuttingButCountsItself) {
  std::vector<uint8_t> pcm(3500);
  // Uncut, 3500 frames would make four chunks. The second is refused, so its code 5 comes back and
  // chunks three and four are not sent, yet the position stands at 2000 frames because the refused
  // chunk counts.
  recorder.failAt = 2;
  EXPECT_EQ(source.PushAudio(pcm.data(), 3500, 11025, 8, 1, kAudioLinearPcm), 5);
  EXPECT_EQ(recorder.chunks.size(), 2u);
  EXPECT_DOUBLE_EQ(Position(), 2000.0 / 11025);
  // A push of no frames succeeds and sends no empty chunk.
  EXPECT_EQ(source.PushAudio(pcm.data(), 0, 11025, 8, 1, kAudioLinearPcm), 0);
  EXPECT_EQ(recorder.chunks.size(), 2u);
}

}  // namespace
}  // namespace sonvik
