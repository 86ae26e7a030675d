/*
 * Validates a caller's audio format once, then loops over the input, sending it on in bounded
 * chunks. The same chunk object is refilled on each pass, pointing either at the caller's bytes or
 * at the decode buffer. The loop ends when the input is used up or the next stage returns a
 * non-zero result.
 */
#include "fingerprint/stages/audio_source.h"

#include <algorithm>

#include "fingerprint/stages/g711.h"

namespace sonvik {
namespace {

// A count this large is a negative number passed as unsigned.
constexpr uint32_t kLargestFrameCount = 0x7FFFFFFF;
constexpr uint32_t kCompandedBits = 16;

}  // namespace

int32_t CAudioSource::PushAudio(const void* pcm, uint32_t frames, uint32_t sampleRate,
                                uint32_t bitsPerSample, uint32_t channels, uint32_t format) {
  const bool companded = format == kAudioALaw || format == kAudioMuLaw;
  CAudioChunk& chunk = chunk_;
  // Set before validation, so IsValid sees the decoded width and the caller's bitsPerSample plays
  // no part for companded input.
  chunk.bitsPerSample = companded ? kCompandedBits : bitsPerSample;
  chunk.channels = channels;
  chunk.rateIndex = kNoSampleRate;
  if (!chunk.SetSampleRate(sampleRate) || !chunk.IsValid() || frames > kLargestFrameCount) {
    return kStageBadArgument;
  }
  chunk.step = 1.0 / sampleRate;

  const uint8_t* input = static_cast<const uint8_t*>(pcm);
  // Bytes consumed per input frame: stereo 16-bit PCM takes 4, stereo A-law only 2.
  const uint32_t inputBytesPerFrame = companded ? channels : bitsPerSample / 8 * channels;
  uint32_t remaining = frames;
  int32_t result = kStageOk;
  while (remaining > 0 && result == kStageOk) {
    // 2500 frames go out as 1000, 1000 and 500; with two channels a chunk decodes to at most 2000
    // samples, exactly what decoded_ holds.
    const uint32_t n = std::min(kAudioChunkFrames, remaining);
    chunk.frames = n;
    if (format == kAudioALaw) {
      DecodeALaw(input, decoded_.data(), n * channels);
    } else if (format == kAudioMuLaw) {
      DecodeMuLaw(input, decoded_.data(), n * channels);
    }
    chunk.data = companded ? reinterpret_cast<const uint8_t*>(decoded_.data()) : input;
    // Stamped before the advance, so the chunk carries the time of its first frame.
    chunk.position = position_;
    position_.Advance(static_cast<double>(n) / sampleRate);
    result = next_->Write(chunk);
    input += inputBytesPerFrame * n;
    remaining -= n;
  }
  return result;
}

}  // namespace sonvik
