#pragma once

// The set-up of half-length orders m above a path's table limit B, where one radix-4 twiddle table
// no longer covers the transform. Such a transform is decomposed by the path's largeOrderSplit
// into levels: a level of order o with split s is 2^s rows of 2^r values (r = o - s), whose rows
// are transformed first (directly when r <= B, else as the next deeper level) and then its
// columns. A transform whose split is 0 takes the split-halves route instead: pieces of 2^B values
// joined by radix-2 passes (on paths 1 and 0 also rows of order 11 and 12).
//
// Every table the route reads lies in one block, which word 9 of the record owns, in address
// order: the innermost part (the radix-4 table of the directly transformed rows, or the radix-4
// table of order B followed by the radix-2 table of a split-halves route), then for each level
// from the deepest up its column-transform radix-4 table (paths 1 and 0) and its column twiddle
// table. Each table starts where the one before it ends, on a 16-byte boundary.
//
// Pure functions of their arguments: any thread, on distinct records and blocks.

#include <cstdint>

#include "dsp/real_fft.h"

namespace sonvik {

/// Memory of a large-order set-up, in bytes. Sizes are 64-bit so that no order wraps them.
struct LargeOrderSizes {
  std::uint64_t blockBytes;  ///< the block of word 9
  std::uint64_t tempBytes;   ///< scratch of BuildLargeOrderTables; 0 on paths 4 to 2
  std::int32_t workBytes;    ///< the work area a transform needs; what word 6 receives
};

/// The sizes for half-length order m on `Path`, B < m <= 30.
template <class Path>
LargeOrderSizes GetLargeOrderSizes(int m);

/// Fills `block` (GetLargeOrderSizes(m).blockBytes, 32-byte aligned) with the tables of half-length
/// order m and points words 9, 10 and 14 to 19 of `setup` at them as the route needs (the rest
/// stay as they are), and sets word 6. `sine` is the quarter sine table of `order` = m + 1; `temp`
/// is scratch of tempBytes (32-byte aligned), null when that is 0. Cannot fail.
template <class Path>
void BuildLargeOrderTables(RealFftSetup* setup, int m, const float* sine, int order, void* block,
                           void* temp);

}  // namespace sonvik
