#pragma once

#include <array>
#include <cstdint>

#include "fingerprint/stages/stream_position.h"

namespace sonvik {

/// The sample rates the chain accepts, in Hz. A chunk carries the index of its rate, and the
/// resampler picks its filter row by the same index.
inline constexpr std::array<uint32_t, 10> kSampleRates = {6000,  8000,  11025, 16000, 22050,
                                                          24000, 32000, 44100, 48000, 96000};
/// Rate index of a chunk whose rate has not been set.
inline constexpr int32_t kNoSampleRate = -1;

/// The rate of the chain behind the resampler, in Hz.
inline constexpr double kFingerprintSampleRate = 5512.5;

/// Base of every record passed between the generator's stages: where in the stream its first item
/// lies and how many seconds each item lasts. Records never own the data they point to.
class CStreamRecord {
 public:
  virtual ~CStreamRecord() = default;

  CStreamPosition position;  ///< stream time of the first item
  double step = 0.0;         ///< seconds per item
};

/// PCM frames from the audio source to the resampler.
class CAudioChunk : public CStreamRecord {
 public:
  /// Looks `rate` (Hz) up in kSampleRates and stores its index. Returns false, leaving the index as
  /// it was, when the rate is not in the table.
  bool SetSampleRate(uint32_t rate);
  /// The rate of the stored index, in Hz; 0 while no rate is set.
  uint32_t SampleRate() const;
  /// True when a rate is set, bitsPerSample is 8 or 16 and channels is 1 or 2.
  bool IsValid() const;

  uint32_t frames = 0;            ///< frames of one sample per channel
  const uint8_t* data = nullptr;  ///< interleaved samples, left first; borrowed from the producer
  int32_t rateIndex = kNoSampleRate;
  uint32_t bitsPerSample = 0;  ///< 8: unsigned samples; 16: signed little-endian samples
  uint32_t channels = 0;
};

/// Mono float samples at 5512.5 Hz from the resampler to the fingerprinters.
class CSampleChunk : public CStreamRecord {
 public:
  uint32_t count = 0;
  /// Borrowed from the resampler; valid only while the Write that carries it runs.
  const float* data = nullptr;
};

/// One sub-fingerprint from a fingerprinter to its collector.
class CSubFingerprintRecord : public CStreamRecord {
 public:
  uint32_t subFingerprint = 0;
  uint32_t weakMask = 0;  ///< the bits of subFingerprint that are least reliable
};

}  // namespace sonvik
