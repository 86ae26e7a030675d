#pragma once

// Straightforward double-precision computations of what the fingerprinting chain produces, for
// the tests to compare with: the resampled stream, and the sub-fingerprints of a sample stream,
// each computed over the whole stream at once, from the definitions.

#include <cstdint>
#include <vector>

namespace sonvik::test {

/// The mono mix of interleaved 8-bit (unsigned) or 16-bit (signed little-endian) PCM, at the scale
/// of the sum of two 16-bit channels. A partial frame at the end is ignored.
std::vector<double> ReferenceMix(const std::vector<uint8_t>& pcm, int bits, int channels);

/// The stream read at i x thousandths / 1000 samples, interpolating linearly.
std::vector<double> ReferenceSpeedChange(const std::vector<double>& x, int thousandths);

/// `x`, sampled at kSampleRates[rateIndex], decimated to 5512.5 Hz: output m is the rate's
/// 16-tap filter read at input position m x rate / 5512.5, interpolated linearly between whole
/// positions, with zeros before the stream.
std::vector<double> ReferenceDecimate(const std::vector<double>& x, uint32_t rateIndex);

/// One sub-fingerprint of the reference: the sign bits, and whether the frame is silent (its word
/// is then random and only the flag can be compared).
struct ReferenceSubFingerprint {
  uint32_t word = 0;
  bool silent = false;
};

/// The sub-fingerprints of the 5512.5 Hz stream `samples` for frames of `frameSize` samples every
/// `hop` samples: every frame but the first, while the frame fits in the stream. Each frame is
/// windowed, transformed by a plain DFT, squared and split into 70 bands from 200 to 2100 Hz on a
/// grid of four sub-bins per bin; bit 31-k is set when the sum of bands 2k..2k+2 minus the sum of
/// bands 2k+3..2k+5 grew since the previous frame.
std::vector<ReferenceSubFingerprint> ReferenceSubFingerprints(const std::vector<double>& samples,
                                                              int frameSize, int hop);

/// Fraction of the bits of the loud frames of `expected` that differ in `got`, and the counts
/// that went into it. The two must have the same length.
struct BitComparison {
  double errorRate = 0.0;
  int64_t differentBits = 0;
  int64_t comparedWords = 0;
  int64_t silentMismatches = 0;  ///< frames silent in one only: reported, not counted as bits
};
BitComparison CompareWords(const std::vector<uint32_t>& got,
                           const std::vector<ReferenceSubFingerprint>& expected,
                           const std::vector<bool>* gotSilent = nullptr);

}  // namespace sonvik::test
