#pragma once

// The forward real transform driver, once per processor path: it checks its arguments, provides
// the work area, runs the half-length complex transform by the route of its order and path,
// scales when asked, forms X_0 and X_(N/2) and hands over to the recombination.

#include "dsp/real_fft.h"

namespace sonvik {

/// Writes to `dst` the packed real spectrum of the 2^order floats at `src` (same array, or
/// disjoint), with the tables of `setup`, which path `Path` must have made. `buffer` is a work
/// buffer of RealFftGetBufferSize bytes at any alignment, or null for a work area of its own.
/// Checks in order: `setup` null (FftNullPointer), kind (FftNotASetup), `src`, `dst` null
/// (FftNullPointer). FftOutOfMemory when its own work area cannot be had; `dst` is then untouched.
template <class Path>
FftStatus RealFftForward(const float* src, float* dst, const RealFftSetup* setup,
                         unsigned char* buffer);

/// RealFftForwardInPlace on path `Path`.
template <class Path>
FftStatus RealFftForwardInPlaceOnPath(float* data, const RealFftSetup* setup,
                                      unsigned char* buffer);

}  // namespace sonvik
