#pragma once

// The in-place bit reversal of paths 1 and 0, driven by a swap-pair list: one pair (y, rev(y))
// moves the four values whose middle index bits are y or rev(y), one fixed point moves two.
// Floats move as bit patterns, never through arithmetic, so every value arrives unchanged.
//
// Pure function of its arguments: any thread, on distinct arrays.

#include <cstdint>

namespace sonvik {

/// Value i of `data` becomes the former value rev(i), rev reversing log2 n bits. `n` is any power
/// of two (below 4 nothing changes); `list` is the swap-pair list built for m = log2 n (not read
/// below n = 4). Path 1 moves 8-byte units where `data` allows it, path 0 32-bit words.
template <class Path>
void SwapListBitReverseInPlace(float* data, int n, const std::uint32_t* list);

}  // namespace sonvik
