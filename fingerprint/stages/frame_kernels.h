#pragma once

#include <cstdint>

namespace sonvik {

// The per-frame arithmetic of the fingerprinters in vector form. Each kernel gives exactly the
// bits of the plain loop described with it: products, sums and their order are the same, only
// done four at a time.

/// frame[j] = ring[(index + j) mod n] x window[j] in float, oldest sample first, for j < n.
void WindowRing(const float* ring, int32_t index, const float* window, int32_t n, float* frame);

/// Bins `first` to `end` - 1 of the power spectrum of the packed spectrum of n floats
/// [R0, R(n/2), Re X1, Im X1, ...]: power[0] = R0^2, power[k] = Re Xk^2 + Im Xk^2,
/// power[n/2] = R(n/2)^2, each evaluated in double and stored as float. 0 <= first <= end <= n/2+1.
void PowerSpectrum(const float* packed, int32_t n, int32_t first, int32_t end, float* power);

/// Bit 31-k is set when d[k] > 0, for the 32 values of d.
uint32_t SignBits(const float* d);

/// Bit 31-k is set when |d[k]| is among the `count` smallest of the 32 magnitudes, ties going to
/// the lower index: the first `count` picks of a selection that takes, thirty-two times, the
/// untaken index of smallest magnitude. A count below 0 marks no bit, above 32 every bit.
uint32_t WeakBitMask(const float* d, int32_t count);

}  // namespace sonvik
