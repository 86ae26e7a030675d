#include "fingerprint/chroma/chroma_filter_bank.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "fingerprint/chroma/newmat_lock.h"
#include "newmat.h"

namespace sonvik {
namespace {

constexpr double kLowestCentre = 48.0;  // Hz, the centre of the first band
constexpr double kBandsPerOctave = 36.0;
// Width of a Gaussian band relative to the spacing of the centres.
constexpr double kWidthFactor = 0.5475;

// Bands from 48 Hz up to half the sample rate, at the spacing ratio.
int32_t BandCountFor(double sampleRate, double ratio) {
  const double bands = std::floor(std::log((sampleRate * 0.5) / kLowestCentre) / std::log(ratio));
  return bands >= 1.0 ? static_cast<int32_t>(bands) : 0;
}

}  // namespace

NEWMAT::Matrix BuildChromaBandWeights(double sampleRate, uint32_t frameSize) {
  const double ratio = std::pow(2.0, 1.0 / kBandsPerOctave);
  const int32_t bands = BandCountFor(sampleRate, ratio);
  const int bins = static_cast<int>(frameSize / 2 + 1);
  if (bands == 0) {
    return NEWMAT::Matrix();
  }
  const double binWidth = sampleRate / frameSize;
  NEWMAT::Matrix weights(bands, bins);
  for (int32_t j = 0; j < bands; ++j) {
    const double centre = std::exp(j * std::log(2.0) / kBandsPerOctave) * kLowestCentre;
    double width = centre * (ratio - 1.0);
    // Below about 138 Hz the bands would be narrower than a bin and fall between bins.
    if (width < binWidth) {
      width = binWidth;
    }
    double* row = weights.Store() + static_cast<size_t>(j) * bins;
    double squares = 0.0;
    for (int i = 0; i < bins; ++i) {
      const double z = (centre - (i * sampleRate) / frameSize) / (kWidthFactor * width);
      row[i] = std::exp(-0.5 * (z * z));
      squares += row[i] * row[i];
    }
    const double scale = std::sqrt(2.0 * squares);
    for (int i = 0; i < bins; ++i) {
      row[i] /= scale;
    }
  }
  return weights;
}

CChromaFilterBank::CChromaFilterBank(float sampleRate, uint32_t frameSize)
    : binCount_(frameSize / 2 + 1), transposed_(static_cast<size_t>(binCount_) * kRows, 0.0) {
  const auto newmatLock = LockNewmat();
  try {
    const NEWMAT::Matrix weights = BuildChromaBandWeights(sampleRate, frameSize);
    bandCount_ = weights.Nrows();
    if (bandCount_ == 0) {
      return;
    }
    // Folding the octaves is the product of a 0-1 matrix, (p, j) = 1 when j - p is a multiple of
    // 36, with the band weights: each row sums its bands in ascending order.
    NEWMAT::Matrix fold(kRows, bandCount_);
    fold = 0.0;
    for (int32_t j = 0; j < bandCount_; ++j) {
      fold.Store()[static_cast<size_t>(j % kRows) * bandCount_ + j] = 1.0;
    }
    const NEWMAT::Matrix bank = fold * weights;
    for (uint32_t p = 0; p < kRows; ++p) {
      for (uint32_t k = 0; k < binCount_; ++k) {
        transposed_[Index(p, k)] = bank.Store()[static_cast<size_t>(p) * binCount_ + k];
      }
    }
  } catch (const RBD_COMMON::BaseException&) {
    // newmat reports a failed allocation through its own exception type; every other newmat
    // fault would be a wrong dimension, which this code does not make.
    throw std::bad_alloc();
  }
}

std::shared_ptr<const CChromaFilterBank> CChromaFilterBank::Get(float sampleRate,
                                                                uint32_t frameSize) {
  static std::mutex cacheMutex;
  static std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<const CChromaFilterBank>> cache;
  const std::lock_guard<std::mutex> guard(cacheMutex);
  // Keyed by the rate's bits: equal rates give equal banks, and no rate compares unequal to itself.
  const std::pair<uint32_t, uint32_t> key(std::bit_cast<uint32_t>(sampleRate), frameSize);
  auto found = cache.find(key);
  if (found == cache.end()) {
    found =
        cache.emplace(key, std::make_shared<const CChromaFilterBank>(sampleRate, frameSize)).first;
  }
  return found->second;
}

void CChromaFilterBank::Apply(const float* power, double* column) const noexcept {
  // Each row's sum runs over the bins in ascending order, as in the plain product; only the rows
  // are summed side by side, two to a register, one half of them at a time so that the sums stay
  // in registers.
  double magnitudes[kMaxBins];
  const bool keepMagnitudes = binCount_ <= kMaxBins;
  const double* weights = transposed_.data();
  for (uint32_t half = 0; half < 2; ++half) {
    __m128d sums[kPairsPerHalf];
#pragma GCC unroll 9
    for (__m128d& sum : sums) {
      sum = _mm_setzero_pd();
    }
    for (uint32_t k = 0; k < binCount_; ++k, weights += kHalfRows) {
      __m128d magnitude;
      if (half == 1 && keepMagnitudes) {
        magnitude = _mm_set1_pd(magnitudes[k]);
      } else {
        magnitude = _mm_sqrt_pd(_mm_set1_pd(static_cast<double>(power[k])));
        if (keepMagnitudes) {
          magnitudes[k] = _mm_cvtsd_f64(magnitude);
        }
      }
#pragma GCC unroll 9
      for (uint32_t pair = 0; pair < kPairsPerHalf; ++pair) {
        sums[pair] =
            _mm_add_pd(sums[pair], _mm_mul_pd(_mm_loadu_pd(weights + 2 * pair), magnitude));
      }
    }
#pragma GCC unroll 9
    for (uint32_t pair = 0; pair < kPairsPerHalf; ++pair) {
      _mm_storeu_pd(column + half * kHalfRows + 2 * pair, sums[pair]);
    }
  }
}

}  // namespace sonvik
