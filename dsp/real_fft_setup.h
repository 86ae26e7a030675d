#pragma once

// Creation, release and work-buffer size of a RealFftSetup: the path implementations behind the
// public operations of dsp/real_fft.h, whose checks and codes apply.
//
// Creation computes every table once, from a quarter sine table that lives only during the call;
// every allocation failure releases what the call made and returns FftOutOfMemory.

#include "dsp/real_fft.h"

namespace sonvik {

/// RealFftCreate on path `Path`: the record and the tables that path's transform reads.
template <class Path>
FftStatus RealFftCreateOnPath(RealFftSetup** out, int order, int scaleFlag, int hint);

/// RealFftGetBufferSize and RealFftFree, the same on every path.
FftStatus RealFftGetBufferSizeOnAnyPath(const RealFftSetup* setup, int* size);
FftStatus RealFftFreeOnAnyPath(RealFftSetup* setup);

/// Marks the record released (kind 0), then, when it owns its memory, frees its owned tables
/// (permutation, twiddles, realSplitTwiddles, realSplitCompanion, those that are not null) and
/// the record itself.
void ReleaseRealFftSetup(RealFftSetup* setup);

/// Builds the permutation (word 8) of the half-length transform of order m and either its radix-4
/// twiddle table (word 9, for m up to the path's table limit) or the large-order block (word 9,
/// with the words that point into it; dsp/large_order_setup.h), and sets workBytes. Returns FftOk
/// or FftOutOfMemory; on failure the words already stored stay in the record for
/// ReleaseRealFftSetup to free, and nothing else stays allocated.
template <class Path>
FftStatus BuildComplexFftTables(RealFftSetup* setup, int m, const float* sine, int order);

}  // namespace sonvik
