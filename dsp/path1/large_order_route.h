#pragma once

// The pieces of path 1's large-order route, for half-length orders m = 11 to 29, which
// FourStepTransform_Path1 (path1_kernels.h) runs. Internal to the library; the tests reach them
// directly. Complex values are (real, imaginary) float pairs; a split block is four consecutive
// values stored as four real parts, then four imaginary parts.
//
// None of these checks its arguments or reports anything. They write only the data and the work
// area given to them and only read the set-up, so they may run on several threads with one set-up.

#include "dsp/real_fft.h"

namespace sonvik {

/// One four-step level of order m at `level` (0 at the top): the rows, by radix-4 passes, the
/// halves route or a deeper level, then the columns four at a time. `data` holds 2^m values in
/// bit-reversed order and ends in natural order, interleaved at level 0 and in split blocks below.
/// `work` holds four columns (32 * 2^s bytes) and, for unaligned data, one row.
void FourStepLevel_Path1(const RealFftSetup* setup, float* data, int m, int level, float* work);

/// The split-halves route for n = 2048 or 4096 values in bit-reversed order: 1024-point pieces,
/// then joins; the result is interleaved. `work` (8192 bytes) is used only for unaligned data.
void SplitHalvesTransform_Path1(const RealFftSetup* setup, float* data, int n, float* work);

/// The same for a sub-array of n >= 2048 values with the halves table of its own join at
/// `twiddles`; `interleave` 1 leaves interleaved pairs, 0 split blocks.
void SplitHalvesLevel_Path1(const RealFftSetup* setup, float* data, int n, const float* twiddles,
                            float* work, int interleave);

/// Joins two transformed halves of n/2 values each, held in split blocks, into the transform of n
/// values: A(k) + B(k) W^k and A(k) - B(k) W^k. `twiddles` holds W_n^k for k < n/4 by fours (four
/// cosines, four negated sines); the second quarter reuses them turned by -i. `interleave` 1
/// stores interleaved pairs, else split blocks. `twiddles` must be 16-byte aligned.
void HalvesJoinPass_Path1(float* data, int n, const float* twiddles, int interleave);

/// Gathers the four adjacent columns that start at `src` (rows of R values, D rows, each row's
/// four values one split block) into four buffers of D interleaved values at `buffers` (16-byte
/// aligned, one after another), each value times its twiddle: `twiddles` holds per row four
/// cosines then four negated sines. `direction` 1 multiplies by the twiddle as stored, any other
/// value by its conjugate.
void ColumnQuadGather_Path1(const float* src, float* buffers, const float* twiddles, int direction,
                            int R, int D);

/// Writes four transformed columns (split blocks, four buffers of D values at `buffers`) back to
/// the four adjacent columns that start at `dst`: as interleaved pairs when `interleave` is 1,
/// else as one split block per row.
void ColumnQuadScatter_Path1(float* dst, const float* buffers, int R, int D, int interleave);

}  // namespace sonvik
