#pragma once

// Transform kernels of processor path 1: four-lane SSE arithmetic on split blocks (four real parts,
// then four imaginary parts, per four consecutive complex values), MMX moves in the bit reversal.
// Complex values are (real, imaginary) float pairs; transforms are forward and unscaled,
// X(k) = sum over j of x(j) e^(-2 pi i jk/n).
//
// Kernels check nothing and report nothing: the path-1 driver guarantees sizes, tables and
// alignment as stated with each. They write only the data and the work area given to them and read
// their tables, so any number of threads may run them with one set-up, each on its own arrays.

#include <cstdint>

#include "dsp/real_fft.h"

namespace sonvik {

/// Writes to `dst` the n complex values of `src` in bit-reversed order (value k of dst is value
/// rev(k) of src). For n of 8 and more the moves follow `swapList`, the swap-pair list of the
/// set-up's `permutation` for this n; below 8 the list is not read (n = 2 copies, n = 4 also swaps
/// values 1 and 2). `src` is unchanged and must not overlap `dst`.
void BitReverseCopy_Path1(const float* src, float* dst, int n, const std::uint32_t* swapList);

/// Forward transform of the n = 2^m complex values of `src` (natural order), 3 <= m <= 9, into
/// `dst`, natural order and interleaved. The bit reversal is fused into the first stage through
/// `indexTable`, the set-up's bit-reversal index table; `twiddles` is its path-1 radix-4 table.
/// When `src` is `dst` or `dst` is not on a 16-byte boundary the passes run in `work` (8n bytes on
/// a 16-byte boundary) and the result is then stored into `dst`; otherwise `work` is not touched.
/// `src` is unchanged unless it is `dst`.
void ComplexFftSingleCall_Path1(const float* src, float* dst, int n, const float* twiddles,
                                const std::uint32_t* indexTable, float* work);

/// Forward transform, in place, of the n = 2^m complex values of `data` held in bit-reversed order
/// (3 <= m <= 10, m <= 9 when odd), leaving natural order. `twiddles` is the path-1 radix-4 table
/// for n. When `data` is on a 16-byte boundary the passes run in it and `work` is not touched;
/// otherwise they run in `work` (8n bytes on a 16-byte boundary, may be null when data is aligned)
/// and the result is stored back. `interleaveOutput` 1 stores interleaved pairs; any other value
/// leaves split blocks.
void Radix4BlockPasses_Path1(float* data, int n, const float* twiddles, float* work,
                             int interleaveOutput);

/// Forward transform, in place, of the n = 2^m complex values of `data` (11 <= m <= 29) held in
/// bit-reversed order, leaving natural order and interleaved pairs, multiplied by the set-up's
/// scaleFactor when its scaleForward is 1. `setup` is the path-1 record made for order m + 1;
/// `work` is at least its workBytes on a 16-byte boundary. `data` needs 8-byte alignment.
void FourStepTransform_Path1(const RealFftSetup* setup, float* data, int m, float* work);

/// Multiplies each of the first `count` floats of `data` by `scale`, each product rounded to
/// single precision. A count of 0 or less changes nothing.
void ScaleFloats_Path1(float scale, float* data, int count);

/// With mode 1 turns, in place, the n-point complex transform in `data`, whose slot 0 already
/// holds X(0) and X(N/2), into the packed real spectrum of N = 2n points; slot 0 is not touched.
/// `realSplit` is the set-up's real-split table (grouped by four for N above 8, plain pairs from
/// k = 0 below). Any other mode runs the inverse pre-processing, which no driver asks for.
void RealSpectrumRecombine_Path1(float* data, int n, int mode, const float* realSplit);

}  // namespace sonvik
