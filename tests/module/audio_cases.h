#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/audio/music.h"

namespace sonvik::test {

/// A piece of the deterministic music as the PCM bytes of one format.
inline std::vector<uint8_t> MusicPcm(uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels,
                                     double seconds, uint32_t seed = 1) {
  MusicOptions options;
  options.sampleRate = static_cast<int>(sampleRate);
  options.channels = static_cast<int>(channels);
  options.seconds = seconds;
  options.seed = seed;
  const std::vector<float> samples = MakeMusic(options);
  return bitsPerSample == 8 ? ToPcm8(samples) : ToPcm16(samples);
}

inline constexpr uint32_t kAllRates[] = {6000,  8000,  11025, 16000, 22050,
                                         24000, 32000, 44100, 48000, 96000};

}  // namespace sonvik::test
