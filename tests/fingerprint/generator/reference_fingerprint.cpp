/*
 * Computes fingerprint words in double precision by direct formulas, as a yardstick for faster
 * code. ReferenceResample mixes the PCM to one channel, filters it and brings it to 5512.5 Hz.
 * ReferenceSubFingerprints then cuts such samples into overlapping frames and turns the change in
 * band energies between neighbouring frames into 32-bit words, each with a flag for silence.
 */
#include "tests/fingerprint/generator/reference_fingerprint.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "tests/support/fft_reference.h"

namespace sonvik::test {
namespace {

// The position of a rate here selects its row in kFilters, so both tables must keep the same
// order.
constexpr uint32_t kRates[] = {6000, 8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};

// The first half of each symmetric 16-tap low-pass filter, one row per rate.
constexpr double kFilters[10][8] = {{-0.00340632815, 0.0039373138, 0.00140926184, -0.0228415001,
                                     0.0524847098, -0.0491788648, -0.0600086823, 0.577604115},
                                    {0.00129959907, -0.0057043205, -0.0010545901, 0.028061403,
                                     -0.0124881156, -0.0905955955, 0.101157963, 0.479323655},
                                    {7.24655256e-05, 0.00560367014, 0.00771785202, -0.0168110151,
                                     -0.0506347828, 0.000697527896, 0.184112087, 0.369242191},
                                    {0.000659164332, -0.00361340982, -0.0133626834, -0.0190099422,
                                     0.00625570072, 0.0811197013, 0.185388908, 0.262562543},
                                    {-0.00347257592, -0.00482043391, -0.00414489582, 0.00907019805,
                                     0.0444161929, 0.100275718, 0.15992029, 0.198755503},
                                    {-0.0032706412, -0.00346376351, -0.000366781314, 0.0153314471,
                                     0.0503324084, 0.101346351, 0.15346463, 0.186626345},
                                    {-0.000388010609, 0.00224041333, 0.0108592594, 0.030554276,
                                     0.0622486025, 0.100807622, 0.136208534, 0.157469302},
                                    {0.00343268248, 0.00744977174, 0.0188884921, 0.0395110212,
                                     0.067687735, 0.0984176025, 0.124715552, 0.139897138},
                                    {0.00427364185, 0.00847943407, 0.0203416031, 0.0410027318,
                                     0.0684737787, 0.0978558958, 0.122675598, 0.136897311},
                                    {0.00825155154, 0.0130132772, 0.0263563562, 0.046806246,
                                     0.0711713508, 0.0951653495, 0.114311978, 0.124923885}};

constexpr double kRate = 5512.5;
constexpr int kBands = 70;
constexpr double kSilenceThreshold = 32.0;

// Centres unsigned 8-bit samples on 0, so 0 becomes -128 and 255 becomes 127. For 16 bits the low
// byte comes first and the cast restores the sign: 00, 80 is 0x8000, or -32768.
double Sample(const std::vector<uint8_t>& pcm, size_t index, uint32_t bits) {
  if (bits == 8) return pcm[index] - 128.0;
  return static_cast<int16_t>(pcm[2 * index] | pcm[2 * index + 1] << 8);
}

}  // namespace

// The rate must be one of the entries in kRates. Bytes after the last whole frame are ignored.
std::vector<double> ReferenceResample(const std::vector<uint8_t>& pcm, uint32_t rate,
                                      uint32_t bitsPerSample, uint32_t channels) {
  const size_t frames = pcm.size() / (bitsPerSample / 8 * channels);
  // Both channels summed, each 8-bit step worth 256 of a 16-bit one, a single channel doubled.
  const double scale = (bitsPerSample == 8 ? 256.0 : 1.0) * (channels == 1 ? 2.0 : 1.0);
  std::vector<double> mixed(frames);
  for (size_t i = 0; i < frames; ++i) {
    double sum = 0;
    for (uint32_t c = 0; c < channels; ++c) sum += Sample(pcm, i * channels + c, bitsPerSample);
    // An 8-bit mono byte of 129 gives 1 * 512 = 512, the same as 16-bit stereo with 256 in both
    // channels.
    mixed[i] = sum * scale;
  }
  size_t row = 0;
  while (kRates[row] != rate) ++row;
  const double* c = kFilters[row];
  // Reads silence outside the input, because the filter reaches 15 samples back from its position.
  // The index is signed so that it can go below 0.
  auto x = [&](long i) { return i < 0 || i >= static_cast<long>(frames) ? 0.0 : mixed[i]; };
  // The filter is symmetric, so each coefficient serves two taps: j = 0 pairs x(p - 15) with x(p),
  // and j = 7 pairs x(p - 8) with x(p - 7).
  auto filtered = [&](long p) {
    double sum = 0;
    for (int j = 0; j < 8; ++j) sum += c[j] * (x(p - 15 + j) + x(p - j));
    return sum;
  };
  // Output k is read at input position k x rate / 5512.5, interpolated linearly between filter
  // outputs; positions are counted in 441ths of an input sample.
  const uint64_t step = rate * 2 / 25;
  std::vector<double> out;
  // The step is a whole number for every rate in kRates, so positions do not drift: 44100 gives
  // 3528, exactly 8 input samples, and 8000 gives 640, which puts the second output at p = 1, g =
  // 199 / 441. The test for frames comes first because frames - 1 would wrap around at 0.
  for (uint64_t at = 0; frames > 0 && at <= (frames - 1) * 441; at += step) {
    const auto p = static_cast<long>(at / 441);
    const double g = static_cast<double>(at % 441) / 441.0;
    out.push_back(g == 0 ? filtered(p) : (1 - g) * filtered(p) + g * filtered(p + 1));
  }
  return out;
}

ReferenceStream ReferenceSubFingerprints(const std::vector<double>& samples, int frameSize,
                                         int hop) {
  const int n = frameSize;
  // Dividing by n + 1 and starting from i + 1 keeps the window symmetric with no zero at either
  // end.
  std::vector<double> window(n);
  for (int i = 0; i < n; ++i)
    window[i] = 0.5 * (1 - std::cos(2 * std::numbers::pi * (i + 1) / (n + 1)));

  // Band edges from 200 Hz to 2100 Hz on a grid of four sub-bins per bin.
  std::vector<int> starts(kBands + 1);
  // 2100 / 200 is 10.5, so 70 equal ratios span the range.
  const double ratio = std::pow(10.5, 1.0 / kBands);
  double edge = 200.0;
  int sub = 0;
  for (int k = 0; k <= kBands; ++k) {
    while (kRate / (4.0 * n) * sub < edge) ++sub;
    // The first sub-bin at or above the edge. For n = 2048 a sub-bin is about 0.673 Hz wide, so
    // the edge at 200 Hz gives 298.
    starts[k] = sub;
    edge *= ratio;
  }
  const double binWidth = static_cast<float>(kRate / n);
  // Rounds to the nearest bin; n = 2048 gives 74 and 780, and the silence sum below leaves out bin
  // 780 itself.
  const int lo = static_cast<int>(200 / binWidth + 0.5);
  const int hi = static_cast<int>(2100 / binWidth + 0.5);

  ReferenceStream stream;
  std::vector<double> previous(32, 0.0);
  for (size_t start = 0, frame = 0; start + n <= samples.size(); start += hop, ++frame) {
    ComplexVector x(n);
    for (int i = 0; i < n; ++i) x[i] = samples[start + i] * window[i];
    const ComplexVector spectrum = ReferenceFft(x);
    std::vector<double> power(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) power[k] = std::norm(spectrum[k]);

    std::vector<double> energy(kBands, 0.0);
    for (int b = 0; b < kBands; ++b) {
      // Maps a sub-bin to its nearest FFT bin: 298 to 301 all read bin 75. Each adds the bin's
      // full power, so a bin shared by two bands is weighted by its sub-bins in each.
      for (int i = starts[b]; i < starts[b + 1]; ++i) energy[b] += power[(i + 2) / 4];
    }
    double band = 0;
    for (int k = lo; k < hi; ++k) band += power[k];
    uint32_t word = 0;
    for (int k = 0; k < 32; ++k) {
      // Three neighbouring bands minus the next three. Successive bits move up by two bands, so
      // they overlap; the last one, k = 31, uses bands 62 to 67.
      const double sums = energy[2 * k] + energy[2 * k + 1] + energy[2 * k + 2] -
                          (energy[2 * k + 3] + energy[2 * k + 4] + energy[2 * k + 5]);
      // A bit is set only if the difference grew since the previous frame; an equal value gives 0.
      // The lowest bands go to the top bit.
      if (sums - previous[k] > 0) word |= 1u << (31 - k);
      previous[k] = sums;
    }
    // The first frame has nothing before it to compare with, so its word is dropped, but only
    // after it has filled previous. Thus 141 frames give 140 words.
    if (frame == 0) continue;
    stream.words.push_back(word);
    // Pushed together with the word so that both vectors share an index. The divisor grows with
    // the square of the frame size: for n = 2048 a frame is silent when its band power is below 32
    // * 8 * 2048 * 2048, or 2^30.
    stream.silent.push_back(band / (8.0 * n * n) < kSilenceThreshold);
  }
  return stream;
}

}  // namespace sonvik::test
