#pragma once

// Fingerprints of synthetic music made by the real generator, for the matching tests.

#include <cstdint>
#include <vector>

#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/uncompressed_fingerprint.h"

namespace sonvik::test {

/// 16-bit PCM at this rate, interleaved stereo.
inline constexpr int kMusicRate = 44100;
inline constexpr int kMusicChannels = 2;

/// An owned copy of a generator's compressed fingerprint.
struct CompressedMusic {
  std::vector<uint8_t> bytes;
  float duration = 0.0f;
  int32_t silencePercentage = -1;

  /// A record that borrows `bytes`.
  CCompressedFingerprint View() const;
};

/// The compressed fingerprint of interleaved stereo samples at kMusicRate.
CompressedMusic CompressedFingerprintOf(const std::vector<float>& samples);

/// The raw streams of interleaved stereo samples at kMusicRate.
CUncompressedFingerprint RawFingerprintOf(const std::vector<float>& samples);

}  // namespace sonvik::test
