#pragma once

// Straight-line complex transforms of N = 1, 2, 4 and 8 points, natural order on both sides:
// forward Z_k = sum of z_n e^(-2 pi i nk/N), inverse with e^(+2 pi i nk/N) and no 1/N.
// N = 1 and 2 are the same map in both directions, so they have no inverse members.
//
// Interleaved members take 2N floats (re0, im0, re1, im1, ...); split members take N real parts
// and N imaginary parts in separate arrays. A scaled member multiplies every first-stage value by
// `scale` as soon as it is formed. Destination may equal source (split: both pairs); otherwise the
// arrays do not overlap. Nothing is checked, nothing allocated.
//
// One set serves every processor path. The arithmetic runs in the x87 unit, which every x86
// processor has, at whatever precision its control word sets; results are rounded to single
// precision as they are stored. The plain N = 1 members move words and compute nothing, so NaN
// payloads pass bit for bit. Pure functions: any thread, any time.

namespace sonvik {

/// Interleaved members; N in 1, 2, 4, 8 (forward), 4, 8 (inverse).
template <int N>
void ComplexFftSmallKernel(const float* source, float* destination);
template <int N>
void ComplexFftSmallScaledKernel(const float* source, float* destination, float scale);
template <int N>
void ComplexInverseFftSmallKernel(const float* source, float* destination);
template <int N>
void ComplexInverseFftSmallScaledKernel(const float* source, float* destination, float scale);

/// Split members; the same sizes.
template <int N>
void SplitComplexFftSmallKernel(const float* sourceRe, const float* sourceIm, float* destinationRe,
                                float* destinationIm);
template <int N>
void SplitComplexFftSmallScaledKernel(const float* sourceRe, const float* sourceIm,
                                      float* destinationRe, float* destinationIm, float scale);
template <int N>
void SplitComplexInverseFftSmallKernel(const float* sourceRe, const float* sourceIm,
                                       float* destinationRe, float* destinationIm);
template <int N>
void SplitComplexInverseFftSmallScaledKernel(const float* sourceRe, const float* sourceIm,
                                             float* destinationRe, float* destinationIm,
                                             float scale);

}  // namespace sonvik
