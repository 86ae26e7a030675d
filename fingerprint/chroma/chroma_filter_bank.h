#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace NEWMAT {
class Matrix;
}  // namespace NEWMAT

namespace sonvik {

/// The chroma filter bank W: 36 rows by frameSize / 2 + 1 bins. Row p sums the Gaussian bands
/// centred at 48 x 2^((j - 1) / 36) Hz for j = p, p + 36, p + 72, ..., so it weighs the spectrum
/// around one third of a semitone in every octave from 48 Hz up to half the sample rate.
///
/// Immutable once built, so any number of threads may read one bank.
class CChromaFilterBank {
 public:
  static constexpr uint32_t kRows = 36;  ///< bands per octave, thirds of a semitone

  /// The bank for these arguments, built on the first request and kept for the life of the process
  /// (building takes milliseconds, so sessions share it). Any thread may call. Throws
  /// std::bad_alloc when memory runs out.
  static std::shared_ptr<const CChromaFilterBank> Get(float sampleRate, uint32_t frameSize);

  /// Builds a bank for spectra of `frameSize` samples at `sampleRate` Hz. Throws std::bad_alloc
  /// when memory runs out.
  CChromaFilterBank(float sampleRate, uint32_t frameSize);

  uint32_t BinCount() const noexcept { return binCount_; }
  /// Gaussian bands before folding: floor(log(sampleRate / 96) / log(2^(1/36))).
  int32_t BandCount() const noexcept { return bandCount_; }
  /// W(row, bin), both counted from 0.
  double Weight(uint32_t row, uint32_t bin) const noexcept { return transposed_[Index(row, bin)]; }

  /// column[p] = sum over the bins k, in ascending order, of W(p, k) x sqrt(power[k]): the bank
  /// times the magnitude spectrum. `power` holds BinCount values, `column` receives kRows.
  void Apply(const float* power, double* column) const noexcept;

 private:
  static constexpr uint32_t kHalfRows = kRows / 2;
  static constexpr uint32_t kPairsPerHalf = kHalfRows / 2;
  /// Bins whose magnitudes Apply keeps on its stack for the second half: those of 2048-sample
  /// frames. Larger frames take their square roots twice.
  static constexpr uint32_t kMaxBins = 1025;

  /// Where W(row, bin) lies in `transposed_`.
  size_t Index(uint32_t row, uint32_t bin) const noexcept {
    const uint32_t half = row / kHalfRows;
    return (static_cast<size_t>(half) * binCount_ + bin) * kHalfRows + row % kHalfRows;
  }

  uint32_t binCount_ = 0;
  int32_t bandCount_ = 0;
  /// W transposed, in two halves of 18 rows: for each half, for each bin, its 18 weights. One pass
  /// over the spectrum per half then reads the weights in storage order.
  std::vector<double> transposed_;
};

/// The Gaussian band weights before folding: BandCount rows by frameSize / 2 + 1 bins, each band
/// scaled so that its squares sum to 0.5. An empty matrix when the rate leaves no band. The caller
/// holds LockNewmat; throws std::bad_alloc or a newmat exception when memory runs out.
NEWMAT::Matrix BuildChromaBandWeights(double sampleRate, uint32_t frameSize);

}  // namespace sonvik
