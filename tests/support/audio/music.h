#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonvik::test {

/// What `MakeMusic` plays. Two pieces with different seeds share no phrase.
struct MusicOptions {
  int sampleRate = 44100;
  int channels = 2;
  double seconds = 5.0;
  /// Chooses the piece: its tuning (within a quarter tone of A 440), tempo, timbre, key, mode and
  /// chords, then the order of its chords, their rhythm and the noise.
  uint32_t seed = 1;
  double gain = 0.5;  ///< peak level as a fraction of full scale
};

/// A few seconds of deterministic synthetic music: chords of harmonic tones with plucked envelopes
/// over a noise percussion, each chord one or two beats long. The same options give the same
/// samples; the sample rate sets only how finely the same piece is sampled (harmonics above 45 %
/// of it are left out). Samples are interleaved, the same on every channel, and in [-1, 1].
std::vector<float> MakeMusic(const MusicOptions& options);

/// One pure tone of `frequency` Hz at `level` of full scale, the same on every channel.
std::vector<float> MakeTone(double frequency, const MusicOptions& options, double level = 0.5);

/// Converts interleaved samples to little-endian 16-bit PCM bytes, rounding and clipping.
std::vector<uint8_t> ToPcm16(const std::vector<float>& samples);

/// Converts interleaved samples to unsigned 8-bit PCM bytes (128 is silence).
std::vector<uint8_t> ToPcm8(const std::vector<float>& samples);

/// Writes 16-bit PCM samples as a RIFF WAVE file. Returns false when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              int channels);

}  // namespace sonvik::test
