#pragma once

// Path-1 tables built in the tests from their layouts, independently of the set-up's builders.

#include "tests/support/fft_reference.h"

namespace sonvik {

/// Radix-4 table of order m: one section per stage length, 16, 64, ... (even m) or 32, 128, ...
/// (odd m) up to 2^m; per four butterflies k, four cosines and four negated sines of k, 2k, 3k.
AlignedFloats Path1Radix4Table(int m);

/// Real-split table of N = 2n points: per k = 4g+1 .. 4g+4 four A(k), then four B(k); plain
/// pairs (A(k), B(k)) from k = 0 for N of 8 and below.
AlignedFloats Path1RealSplitTable(int n);

/// Halves-route table of order h: for each join length J = 2^h down to 2048, J/4 twiddles W_J^k
/// by fours (four cosines, four negated sines).
AlignedFloats Path1HalvesTable(int h);

}  // namespace sonvik
