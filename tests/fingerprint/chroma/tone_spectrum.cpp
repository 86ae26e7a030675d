/*
 * Builds test signals and their power spectra in double precision, narrowing to float only when
 * the power is stored. ToneFrame makes the samples, PowerSpectrum windows and transforms them, and
 * the last two functions give note frequencies and the peak offset expected for a tone in tune.
 */
#include "tests/fingerprint/chroma/tone_spectrum.h"

#include <cmath>
#include <numbers>
#include <random>

#include "tests/support/fft_reference.h"

namespace sonvik::test {

std::vector<double> ToneFrame(double frequency, double amplitude, double phase, double noise,
                              uint32_t seed, uint32_t size) {
  // Seeded per call, so equal arguments give the same noise.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-noise, noise);
  std::vector<double> frame(size);
  for (uint32_t i = 0; i < size; ++i) {
    frame[i] =
        amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / kChromaSampleRate + phase) +
        uniform(generator);
  }
  return frame;
}

std::vector<float> PowerSpectrum(const std::vector<double>& frame) {
  const size_t n = frame.size();
  ComplexVector windowed(n);
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(i + 1) /
                                           static_cast<double>(n + 1)));
    windowed[i] = frame[i] * w;
  }
  const ComplexVector spectrum = ReferenceFft(windowed);
  // The input is real, so the upper half of the spectrum mirrors the lower: 2048 samples leave
  // 1025 distinct bins.
  std::vector<float> power(n / 2 + 1);
  for (size_t k = 0; k < power.size(); ++k) {
    power[k] = static_cast<float>(std::norm(spectrum[k]));
  }
  return power;
}

double NoteFrequency(double semitones, double cents) {
  return 261.6255653005986 * std::pow(2.0, (semitones + cents / 100.0) / 12.0);
}

double InTuneChromaOffset() {
  const double thirds = 36.0 * std::log2(440.0 / 48.0);
  // 36 * log2(440 / 48) is about 115.07, so the result is about 1.57.
  return 1.5 + (thirds - std::floor(thirds));
}

}  // namespace sonvik::test
