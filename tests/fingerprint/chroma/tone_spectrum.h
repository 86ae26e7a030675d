#pragma once

// Power spectra of test signals as the 2048-sample fingerprinter hands them to its spectrum
// listener, computed independently in double precision.

#include <cstdint>
#include <vector>

namespace sonvik::test {

inline constexpr double kChromaSampleRate = 5512.5;
inline constexpr uint32_t kChromaFrameSize = 2048;

/// `size` samples at 5512.5 Hz of a sine of `frequency` Hz and `amplitude`, starting at `phase`
/// radians, plus uniform noise of amplitude `noise` drawn from `seed`.
std::vector<double> ToneFrame(double frequency, double amplitude, double phase, double noise,
                              uint32_t seed, uint32_t size = kChromaFrameSize);

/// The size / 2 + 1 values |X_k|^2, stored as f32, of the frame windowed with the fingerprinter's
/// Hann window w[i] = 0.5 (1 - cos(2 pi (i + 1) / (size + 1))).
std::vector<float> PowerSpectrum(const std::vector<double>& frame);

/// A tone `semitones` above middle C (261.6256 Hz), detuned by `cents`.
double NoteFrequency(double semitones, double cents = 0.0);

/// Where a tone in tune peaks within its semitone, in thirds of a semitone: mid-semitone, plus
/// the distance of the grid of 440 Hz above the filter bank's grid, which starts at 48 Hz.
double InTuneChromaOffset();

}  // namespace sonvik::test
