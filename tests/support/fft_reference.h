#pragma once

// Independent double-precision references for the FFT tests: transforms, bit reversal, the
// swap-pair list, deterministic inputs and the error measure the tests compare with.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonvik {

using ComplexVector = std::vector<std::complex<double>>;

/// x with its `bits` lowest bits in reverse order.
std::uint32_t ReverseBits(std::uint32_t x, int bits);

/// Forward transform X(k) = sum of x(j) e^(-2 pi i jk/n) of any power-of-two length, in double
/// precision with twiddles evaluated directly (no recurrence).
ComplexVector ReferenceFft(const ComplexVector& x);

/// The packed real spectrum [X_0, X_(N/2), Re X_1, Im X_1, ...] of N real values, N >= 2.
std::vector<double> ReferenceRealSpectrum(const std::vector<float>& x);

/// What the recombination receives for the N reals x: their half-length spectrum (x read as N/2
/// complex values) rounded to single precision, with slot 0 holding (X_0, X_(N/2)).
std::vector<float> PackedHalfSpectrum(const std::vector<float>& x);

/// Bin k of the transform of x (interleaved floats, n values), summed directly in double precision.
std::complex<double> ReferenceBin(const std::vector<float>& x, int n, long long k);

/// N floats uniform in [-1, 1), the same for the same seed.
std::vector<float> RandomFloats(int count, std::uint32_t seed);

/// Interleaved floats as complex values.
ComplexVector ToComplex(const float* interleaved, int n);

/// Largest absolute difference between `got` (interleaved floats) and `want`, divided by the
/// largest magnitude among the real and imaginary parts of `want`.
double RelativeError(const float* got, const ComplexVector& want);
/// The same for flat arrays of equal length.
double RelativeError(const float* got, const std::vector<double>& want);

/// The swap-pair list of order m (m >= 2): pairs (4i, 4j) with j = rev(i) over m - 2 bits and
/// i < j, i ascending; a 0; the other fixed points 4i, largest first; a closing 0.
std::vector<std::uint32_t> SwapPairList(int m);

/// The bit-reversal index table of order m: 2^(m-2) words 2 rev(i), then a closing 0.
std::vector<std::uint32_t> BitReversalIndexTable(int m);

/// The interleaved values of `x` (n of them) permuted so that value k is former value rev(k).
std::vector<float> BitReversed(const std::vector<float>& x, int n);

/// Whether the `count` floats at `a` and `b` hold the same bits: -0 is not +0, and NaNs compare by
/// their payloads.
bool SameBits(const float* a, const float* b, std::size_t count);
/// The same against bit patterns given as words.
bool SameBits(const float* a, const std::uint32_t* words, std::size_t count);

/// The n values of `blocks` in split blocks (per four values, four real parts, then four
/// imaginary parts) as interleaved pairs.
std::vector<float> Unsplit(const float* blocks, int n);

/// cos(2 pi a / length) and -sin(2 pi a / length), evaluated in double precision and rounded once:
/// the values every twiddle table holds, up to the last bit.
float TwiddleCos(long long a, long long length);
float TwiddleNegSin(long long a, long long length);

/// Floats on a 64-byte boundary, plus `offset` floats: the arrays a kernel test hands over with a
/// chosen alignment. Filled with zeros; room for `count` floats after the offset.
class AlignedFloats {
 public:
  explicit AlignedFloats(std::size_t count, std::size_t offset = 0);
  /// A copy of `values` at `offset` floats past a 64-byte boundary.
  AlignedFloats(const std::vector<float>& values, std::size_t offset);
  // The start points into the storage, which a move keeps and a copy would not.
  AlignedFloats(const AlignedFloats&) = delete;
  AlignedFloats& operator=(const AlignedFloats&) = delete;
  AlignedFloats(AlignedFloats&&) = default;
  AlignedFloats& operator=(AlignedFloats&&) = default;
  float* data() { return start_; }
  const float* data() const { return start_; }
  float& operator[](std::size_t i) { return start_[i]; }
  std::size_t size() const { return count_; }

 private:
  std::vector<float> storage_;
  float* start_;
  std::size_t count_;
};

}  // namespace sonvik
