#pragma once

// Straight-line real transforms of N = 1, 2, 4 and 8 points, the whole forward transform of
// orders 0 to 3, and their inverse twins. Forward members write the packed real spectrum
// (N = 4: R0, R2, Re X1, Im X1; N = 8: R0, R4, Re X1, Im X1, ..., Re X3, Im X3). Inverse members
// read such a spectrum and write y_n = sum of X_k e^(+2 pi i nk/N), N times the inverse (no 1/N).
//
// A scaled member multiplies every first-stage value by `scale` as soon as it is formed. Source
// and destination may be the same array; otherwise they do not overlap. Nothing is checked.
// Pure functions: any thread, any time. All processor paths share these members.

namespace sonvik {

using RealSmallKernel = void (*)(const float* source, float* destination);
using RealSmallScaledKernel = void (*)(const float* source, float* destination, float scale);

/// Forward members for N = 1 << order, N in 1, 2, 4, 8. N = 1 and 2 also serve as inverses.
template <int N>
void RealFftSmallKernel(const float* source, float* destination);
template <int N>
void RealFftSmallScaledKernel(const float* source, float* destination, float scale);

/// Inverse members for N in 4, 8; no operation of the library calls them.
template <int N>
void RealInverseFftSmallKernel(const float* source, float* destination);
template <int N>
void RealInverseFftSmallScaledKernel(const float* source, float* destination, float scale);

/// The forward members indexed by order 0 to 3.
inline constexpr int kSmallKernelOrders = 4;
inline constexpr int kLargestSmallKernelOrder = kSmallKernelOrders - 1;
extern const RealSmallKernel RealFftSmallKernelTable[kSmallKernelOrders];
extern const RealSmallScaledKernel RealFftSmallScaledKernelTable[kSmallKernelOrders];

}  // namespace sonvik
