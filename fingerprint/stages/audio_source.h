#pragma once

#include <array>
#include <cstdint>

#include "fingerprint/stages/stage_templates.h"
#include "fingerprint/stages/stream_position.h"
#include "fingerprint/stages/stream_records.h"

namespace sonvik {

/// Encodings of the audio handed to PushAudio.
inline constexpr uint32_t kAudioLinearPcm = 0;
inline constexpr uint32_t kAudioALaw = 1;
inline constexpr uint32_t kAudioMuLaw = 2;

/// Frames per chunk that the source sends down the chain; bounds the resampler's work per call.
inline constexpr uint32_t kAudioChunkFrames = 1000;

/// Head of the generator's chain: cuts a caller's PCM into chunks of at most 1000 frames, each
/// stamped with its stream time, and forwards them, Flush, Notify and Report to the next stage.
///
/// The source keeps the stream position, the time of the end of the audio pushed so far; it starts
/// at 0 and only grows (neither Flush nor a new stream resets it). Linear PCM is not copied; A-law
/// and mu-law are decoded one chunk at a time into a buffer of the source. One thread at a time.
class CAudioSource : public CForwardingStage<CAudioChunk> {
 public:
  /// Sends `frames` frames from `pcm` down the chain. `format` is kAudioALaw, kAudioMuLaw or, for
  /// any other value, linear PCM; A-law and mu-law codes are one byte per sample whatever
  /// `bitsPerSample` says, and reach the chain as 16-bit samples.
  ///
  /// Returns kStageBadArgument, sending nothing and leaving the position unchanged, for a rate
  /// outside kSampleRates, bits per sample other than 8 or 16, channels other than 1 or 2, or a
  /// frame count of 2^31 or more. Otherwise returns 0 once every chunk was accepted, or the first
  /// non-zero result of the next stage: the position then includes the refused chunk, and the
  /// frames after it are neither sent nor counted.
  int32_t PushAudio(const void* pcm, uint32_t frames, uint32_t sampleRate, uint32_t bitsPerSample,
                    uint32_t channels, uint32_t format);

  /// The stream time of the end of the audio pushed so far.
  CStreamPosition GetPosition() const { return position_; }

 private:
  CStreamPosition position_;
  CAudioChunk chunk_;
  std::array<int16_t, kAudioChunkFrames * 2> decoded_{};
};

}  // namespace sonvik
