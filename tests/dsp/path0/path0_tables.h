#pragma once

// Path-0 tables built in the tests from their layouts, independently of the set-up's builders.

#include "tests/support/fft_reference.h"

namespace sonvik {

/// Radix-4 table for exactly n values: entries k = 0 .. n/4 of cos, -sin of k, 2k, 3k times
/// 2 pi / n.
AlignedFloats Path0Radix4Table(int n);

/// Real-split table of N = 2n points: pairs (A(k), B(k)) for k = 0 .. n/2 - 1.
AlignedFloats Path0RealSplitTable(int n);

/// Halves-route table of order h: n/4 pairs (cos, -sin) of W_n^k, n = 2^h.
AlignedFloats Path0HalvesTable(int h);

}  // namespace sonvik
