#pragma once

// The pieces of path 0's large-order route, for half-length orders m = 11 to 29, which
// FourStepTransform_Path0 (path0_kernels.h) runs. Internal to the library; the tests reach them
// directly. Complex values are interleaved (real, imaginary) float pairs throughout, the
// arithmetic is the x87 unit's, and no alignment beyond a float's is needed.
//
// None of these checks its arguments or reports anything. They write only the data and the work
// area given to them and only read the set-up, so they may run on several threads with one set-up.

#include "dsp/real_fft.h"

namespace sonvik {

/// One four-step level of order m at `level` (0 at the top): rows by radix-4 passes, the halves
/// route or a deeper level, then the columns four at a time through `work` (32 * 2^s bytes).
/// `data` holds 2^m values in bit-reversed order and ends in natural order.
void FourStepLevel_Path0(const RealFftSetup* setup, float* data, int m, int level, float* work);

/// The split-halves route for n = 2048 or 4096 values in bit-reversed order: every 1024-point
/// piece (the last first), then the join levels. Needs no work area.
void SplitHalvesTransform_Path0(const RealFftSetup* setup, float* data, int n);

/// Joins the transformed pieces of `pieceLength` values level by level up to the transform of n:
/// at each length J, A(k) + B(k) W_J^k and A(k) - B(k) W_J^k for adjacent blocks A and B. Entry
/// k n/J of `twiddles` (n/4 (cos, -sin) pairs of W_n^k) is W_J^k; the second quarter of each join
/// reuses the first quarter's entries turned by -i. The butterflies of a level are visited in runs
/// of runLength/2 consecutive k across all joins of the level, so a run's twiddles are reused.
void HalvesJoinPass_Path0(float* data, int n, int pieceLength, const float* twiddles,
                          int runLength);

}  // namespace sonvik
