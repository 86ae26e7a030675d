#pragma once

// Transform kernels of processor path 0, which runs on any x86 processor: arithmetic in the x87
// unit with intermediates in extended precision, rounded to single precision only where a value
// is stored. Complex values are interleaved (real, imaginary) float pairs throughout; transforms
// are forward and unscaled, X(k) = sum over j of x(j) e^(-2 pi i jk/n). No alignment beyond that
// of a float is needed anywhere on this path.
//
// Kernels check nothing and report nothing: the path-0 driver guarantees sizes and tables. They
// write only the data and the work area given to them and read their tables, so any number of
// threads may run them with one set-up, each on its own arrays.

#include <cstdint>

#include "dsp/real_fft.h"

namespace sonvik {

/// Writes to `dst` the n complex values of `src` in bit-reversed order (value k of dst is value
/// rev(k) of src), every float moved as a 32-bit word. For n of 8 and more the moves follow
/// `swapList`, the set-up's swap-pair list for this n; below 8 the list is not read (n = 2 copies,
/// n = 4 also swaps values 1 and 2). `src` is unchanged and must not overlap `dst`.
void BitReverseCopy_Path0(const float* src, float* dst, int n, const std::uint32_t* swapList);

/// Forward transform, in place, of the n = 2^m complex values of `data` held in bit-reversed order
/// (2 <= m <= 10), leaving natural order. `twiddles` is the path-0 radix-4 table built for exactly
/// this n (n/4 + 1 entries of six floats).
void Radix4BlockPasses_Path0(float* data, int n, const float* twiddles);

/// Forward transform, in place, of the n = 2^m complex values of `data` (11 <= m <= 29) held in
/// bit-reversed order, leaving natural order, multiplied by the set-up's scaleFactor when its
/// scaleForward is 1. `setup` is the path-0 record made for order m + 1; `work` is at least its
/// workBytes (null where that is 0, at m = 11 and 12).
void FourStepTransform_Path0(const RealFftSetup* setup, float* data, int m, float* work);

/// Multiplies each of the first `count` floats of `data` by `scale`, each product rounded to
/// single precision. A count of 0 or less changes nothing.
void ScaleFloats_Path0(float scale, float* data, int count);

/// With a mode above 0 turns, in place, the n-point complex transform in `data`, whose slot 0
/// already holds X(0) and X(N/2), into the packed real spectrum of N = 2n points; slot 0 is not
/// touched. `realSplit` is the set-up's real-split table of plain (A, B) pairs from k = 0. A mode
/// of 0 or less runs the inverse pre-processing, which no driver asks for.
void RealSpectrumRecombine_Path0(float* data, int n, int mode, const float* realSplit);

}  // namespace sonvik
