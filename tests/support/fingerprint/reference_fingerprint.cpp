/*
 * Double-precision models of the fingerprint stages, for tests to hold other results against. Each
 * stage takes and returns plain vectors, so they chain: PCM bytes become a mono mix, which can be
 * re-read at another speed, filtered down to 5512.5 Hz and cut into windowed frames, whose spectra
 * give sign bits and a silence flag. CompareWords then counts differing bits. Nothing is kept
 * between calls; within one ReferenceSubFingerprints call, each frame depends on the band
 * differences of the frame before it.
 */
#include "tests/support/fingerprint/reference_fingerprint.h"

#include <bit>
#include <cmath>
#include <complex>
#include <numbers>

#include "fingerprint/stages/stream_records.h"
#include "tests/support/fingerprint/expected_filters.h"

namespace sonvik::test {
namespace {

constexpr double kRate = 5512.5;

// Iterative radix-2 transform, X_k = sum of x_j e^(-2 pi i jk/n), twiddles evaluated directly.
std::vector<std::complex<double>> Dft(std::vector<std::complex<double>> x) {
  // n must be a power of two, so that its trailing zero count is log2 n, the width of the bit
  // reversal. For n = 8, index 3 (011) trades places with 6 (110); the test r > i swaps each pair
  // once instead of swapping it back.
  const size_t n = x.size();
  const int bits = std::countr_zero(n);
  for (size_t i = 0; i < n; ++i) {
    size_t r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    if (r > i) std::swap(x[i], x[r]);
  }
  for (size_t length = 2; length <= n; length *= 2) {
    for (size_t start = 0; start < n; start += length) {
      // Joins two half-length transforms into one of `length`. The twiddle of output k + length /
      // 2 is -w, hence a - b.
      for (size_t k = 0; k < length / 2; ++k) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / length;
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        const std::complex<double> a = x[start + k];
        const std::complex<double> b = w * x[start + k + length / 2];
        x[start + k] = a + b;
        x[start + k + length / 2] = a - b;
      }
    }
  }
  return x;
}

}  // namespace

std::vector<double> ReferenceMix(const std::vector<uint8_t>& pcm, int bits, int channels) {
  std::vector<double> mixed;
  const size_t bytesPerFrame = static_cast<size_t>(bits / 8) * static_cast<size_t>(channels);
  for (size_t f = 0; f + bytesPerFrame <= pcm.size(); f += bytesPerFrame) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) {
      // Both widths end up on the 16-bit scale: byte 128 gives 0 and byte 255 gives 127 x 256 =
      // 32512. The int16_t cast restores the sign, so bytes ff ff give -1.
      if (bits == 8) {
        sum += (pcm[f + c] - 128) * 256.0;
      } else {
        sum += static_cast<int16_t>(pcm[f + 2 * c] | pcm[f + 2 * c + 1] << 8);
      }
    }
    mixed.push_back(channels == 1 ? 2 * sum : sum);
  }
  return mixed;
}

std::vector<double> ReferenceSpeedChange(const std::vector<double>& x, int thousandths) {
  std::vector<double> y;
  const int64_t last = static_cast<int64_t>(x.size()) - 1;
  for (int64_t i = 0;; ++i) {
    // `thousandths` must be positive, or the position never passes the end. At 1500, output 1
    // reads position 1.5, the mean of x[1] and x[2]. An empty input stops at once, as last is -1.
    const int64_t at = i * thousandths;
    const int64_t p = at / 1000;
    const double f = (at % 1000) / 1000.0;
    if (p > last || (p == last && f != 0)) break;
    y.push_back(p == last ? x[p] : (1 - f) * x[p] + f * x[p + 1]);
  }
  return y;
}

std::vector<double> ReferenceDecimate(const std::vector<double>& x, uint32_t rateIndex) {
  const auto& half = kExpectedFilterHalves[rateIndex];
  double taps[16];
  for (int j = 0; j < 8; ++j) taps[j] = taps[15 - j] = half[j];
  auto at = [&](int64_t i) { return i < 0 ? 0.0 : x[static_cast<size_t>(i)]; };
  // Weights x[p - 15] to x[p], so the output at p needs no sample after p.
  auto filter = [&](int64_t p) {
    double sum = 0;
    for (int t = 0; t < 16; ++t) sum += taps[t] * at(p - 15 + t);
    return sum;
  };
  // Whole-number positions avoid drift over long streams. At 48000 Hz the step is 3840: output 1
  // lies at p = 8, phase 312, and blends filter(8) and filter(9) with g = 312/441. A nonzero phase
  // at the last sample ends the loop, since filter(p + 1) would read past the input.
  const int64_t step = kSampleRates[rateIndex] * 2 / 25;  // in 441ths of an input sample
  std::vector<double> y;
  const int64_t last = static_cast<int64_t>(x.size()) - 1;
  for (int64_t m = 0;; ++m) {
    const int64_t p = m * step / 441;
    const int64_t phase = m * step % 441;
    if (p > last || (p == last && phase != 0)) break;
    const double g = phase / 441.0;
    y.push_back(phase == 0 ? filter(p) : (1 - g) * filter(p) + g * filter(p + 1));
  }
  return y;
}

std::vector<ReferenceSubFingerprint> ReferenceSubFingerprints(const std::vector<double>& samples,
                                                              int frameSize, int hop) {
  const int n = frameSize;
  // Band edges 200 x 10.5^(b/70) Hz on the grid of sub-bins i x 5512.5 / (4n) Hz.
  std::vector<int> starts(71);
  // 70 bands need 71 edges. Rounding each edge up makes a band run from its own start to just
  // before the next one, so no sub-bin falls in two bands.
  for (int b = 0; b <= 70; ++b) {
    const double edge = 200.0 * std::pow(10.5, b / 70.0);
    starts[b] = static_cast<int>(std::ceil(edge / (kRate / (4.0 * n))));
  }
  const double binHz = kRate / n;
  const int lo = static_cast<int>(std::lround(200.0 / binHz));
  const int hi = static_cast<int>(std::lround(2100.0 / binHz));

  std::vector<ReferenceSubFingerprint> result;
  std::vector<double> previous(32, 0.0);
  for (size_t start = 0, frame = 0; start + n <= samples.size(); start += hop, ++frame) {
    std::vector<std::complex<double>> x(n);
    for (int i = 0; i < n; ++i) {
      // Hann window over n + 2 points with both zero end points left out, so every sample of the
      // frame has some weight.
      const double w = 0.5 * (1 - std::cos(2 * std::numbers::pi * (i + 1) / (n + 1)));
      x[i] = samples[start + i] * w;
    }
    const std::vector<std::complex<double>> spectrum = Dft(std::move(x));
    std::vector<double> power(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) power[k] = std::norm(spectrum[k]);

    std::vector<double> energy(70, 0.0);
    for (int b = 0; b < 70; ++b) {
      // (i + 2) / 4 rounds sub-bin i to its nearest bin: 298 to 301 all read bin 75. With n =
      // 2048, band 0 holds sub-bins 298 to 307, that is 4 x bin 75, 4 x bin 76 and 2 x bin 77.
      for (int i = starts[b]; i < starts[b + 1]; ++i) energy[b] += power[(i + 2) / 4];
    }
    double silence = 0;
    for (int k = lo; k < hi; ++k) silence += power[k];
    ReferenceSubFingerprint sub;
    // Judged on whole bins, not on the bands. With n = 2048 the bins are 74 to 779, and the frame
    // is silent when their power sums to less than 2^30.
    sub.silent = silence / (8.0 * n * n) < 32.0;
    for (int k = 0; k < 32; ++k) {
      // k = 0 reads bands 0 to 5 and k = 31 reads bands 62 to 67. An unchanged difference leaves
      // the bit clear.
      const double d = energy[2 * k] + energy[2 * k + 1] + energy[2 * k + 2] -
                       (energy[2 * k + 3] + energy[2 * k + 4] + energy[2 * k + 5]);
      if (d - previous[k] > 0) sub.word |= 1u << (31 - k);
      previous[k] = d;
    }
    // The first frame was compared with zeros, so it only fills `previous`; result[0] belongs to
    // the second frame.
    if (frame > 0) result.push_back(sub);
  }
  return result;
}

BitComparison CompareWords(const std::vector<uint32_t>& got,
                           const std::vector<ReferenceSubFingerprint>& expected,
                           const std::vector<bool>* gotSilent) {
  BitComparison c;
  for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
    if (gotSilent != nullptr && (*gotSilent)[i] != expected[i].silent) ++c.silentMismatches;
    // A frame that either side calls silent adds no bits. Without `gotSilent`, only the expected
    // flags decide.
    if (expected[i].silent || (gotSilent != nullptr && (*gotSilent)[i])) continue;
    c.differentBits += std::popcount(got[i] ^ expected[i].word);
    ++c.comparedWords;
  }
  // 3 differing bits in 2 words give 3/64. A rate of 0 also results when no word was compared,
  // which comparedWords shows.
  c.errorRate = c.comparedWords == 0 ? 0.0 : c.differentBits / (32.0 * c.comparedWords);
  return c;
}

}  // namespace sonvik::test
