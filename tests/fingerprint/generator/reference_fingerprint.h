#pragma once

#include <cstdint>
#include <vector>

namespace sonvik::test {

/// A straightforward double-precision model of the generator's signal path, written from its
/// description, against which the module's sub-fingerprints are compared.

/// Interleaved PCM (8-bit unsigned or 16-bit signed little-endian, 1 or 2 channels) at `rate` Hz,
/// mixed to the scale of two 16-bit channels and resampled to 5512.5 Hz.
std::vector<double> ReferenceResample(const std::vector<uint8_t>& pcm, uint32_t rate,
                                      uint32_t bitsPerSample, uint32_t channels);

/// The sub-fingerprints of `samples` for frames of `frameSize` samples every `hop` samples; the
/// first frame yields none. `silent[i]` is set where word i would be a random word.
struct ReferenceStream {
  std::vector<uint32_t> words;
  std::vector<bool> silent;
};
ReferenceStream ReferenceSubFingerprints(const std::vector<double>& samples, int frameSize,
                                         int hop);

}  // namespace sonvik::test
