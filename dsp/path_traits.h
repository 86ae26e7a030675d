#pragma once

// What differs between the five processor paths, as data. The set-up builder and the forward
// driver are written once over these records; each path's operations are their instantiations.
//
// Notation used with them: N = 2^order real points, m = order - 1, n = 2^m complex values of the
// half-length transform.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sonvik {

/// How a table forms the negation of a quarter-sine entry. The two differ only at sin 0: the
/// subtraction 0 - x gives +0, the sign flip -0.
enum class Negation { kSubtract, kFlipSign };

/// Layout of the radix-4 twiddle table (word 9 of the set-up for m up to the table limit).
enum class Radix4Layout {
  /// Radix-4 stage blocks L = 16, 64, ..., 4^floor(m/2), then a radix-2 stage block of length n
  /// for odd m: the last stage of an odd order is radix-2.
  kRadix4ThenRadix2,
  /// Radix-4 stage blocks only, from L = 16 (even m) or 32 (odd m) up to n: an odd order starts
  /// with an 8-point first stage instead.
  kRadix4Only,
  /// n/4 + 1 records of six floats for the one stage length n, read by scalar passes.
  kRecords,
};

/// Layout of the radix-2 twiddle table of the split-halves route.
enum class Radix2Layout {
  kQuarterPairs,  ///< n/4 (cos, -sin) pairs of one quarter circle
  kLevelGroups,   ///< one block per level L = n down to 2^11, cosines and sines by fours
};

/// Layout of the real-split twiddle table and its companion.
enum class RealSplitLayout {
  kSwappedGroups,   ///< per four k: the lane order k+2, k+1, k+4, k+3 of 16-byte partner loads
  kStraightGroups,  ///< per four k in natural order
  kPairs,           ///< one pair per k from k = 0, for scalar code
};

/// How a large-order level lays out its column twiddle table, and so how its columns are
/// transformed.
enum class ColumnLayout {
  /// Groups of 2^(T - s) adjacent columns gathered into the work area and transformed there stage
  /// by stage; per stage and four positions, cosines and negated sines by fours.
  kStageGroups,
  /// Four columns at a time, each by the path's radix-4 passes of length 2^s; per row (in
  /// bit-reversed order) four cosines, then four negated sines.
  kQuadRuns,
  /// The same with four (cos, -sin) pairs per row.
  kQuadPairs,
};

/// The large-order tables hold one entry per half-length order m from kFirstLargeOrder to 31.
inline constexpr int kFirstLargeOrder = 8;
using LargeOrderTable = std::array<std::int32_t, 24>;

/// largeOrderSplit of paths 1 and 0: the split exponent s of a level of order m, which is viewed
/// as 2^s rows of 2^(m - s) values; 0 for the split-halves route. Their set-up and their
/// large-order routes read this one table.
inline constexpr LargeOrderTable kQuadColumnSplit = {0,  0,  0,  0,  0,      // 8 to 12
                                                     5,  6,  7,  8,  8,  8,  // 13 to 18
                                                     10, 10, 10, 10,         // 19 to 22
                                                     8,  8,                  // 23, 24
                                                     10, 10, 10, 10, 10,     // 25 to 29
                                                     10, 0};                 // 30, 31

struct Path0 {
  static constexpr int kIndex = 0;
  /// B: the largest half-length order that one radix-4 twiddle table covers.
  static constexpr int kTableOrderLimit = 10;
  /// Largest m of the single-call route; below 3 the path has none.
  static constexpr int kSingleCallOrderLimit = 0;
  /// Smallest m whose permutation is a swap-pair list rather than an index table.
  static constexpr int kSwapListFromOrder = 3;
  /// Whether the single-call and block routes need a work area (of 8n bytes).
  static constexpr bool kNeedsWorkArea = false;
  static constexpr Radix4Layout kRadix4Layout = Radix4Layout::kRecords;
  static constexpr Negation kRadix4Negation = Negation::kFlipSign;
  static constexpr Radix2Layout kRadix2Layout = Radix2Layout::kQuarterPairs;
  static constexpr RealSplitLayout kRealSplitLayout = RealSplitLayout::kPairs;
  static constexpr Negation kCompanionNegation = Negation::kFlipSign;
  /// Complex values per cache block of the vector stages up to length 1024; 0: no blocking.
  static constexpr int kCacheBlock = 0;
  /// Above this many complex values the block bit reversal walks the destination in order.
  static constexpr int kGatherLimit = 0;
  /// The allocator hints the cache line 128 bytes past each new block.
  static constexpr bool kPrefetchNewBlocks = false;
  static constexpr LargeOrderTable largeOrderSplit = kQuadColumnSplit;
  static constexpr ColumnLayout kColumnLayout = ColumnLayout::kQuadPairs;
};

struct Path1 {
  static constexpr int kIndex = 1;
  static constexpr int kTableOrderLimit = 10;
  static constexpr int kSingleCallOrderLimit = 9;
  static constexpr int kSwapListFromOrder = 10;
  static constexpr bool kNeedsWorkArea = true;
  static constexpr Radix4Layout kRadix4Layout = Radix4Layout::kRadix4Only;
  static constexpr Negation kRadix4Negation = Negation::kSubtract;
  static constexpr Radix2Layout kRadix2Layout = Radix2Layout::kLevelGroups;
  static constexpr RealSplitLayout kRealSplitLayout = RealSplitLayout::kStraightGroups;
  static constexpr Negation kCompanionNegation = Negation::kSubtract;
  static constexpr int kCacheBlock = 0;
  static constexpr int kGatherLimit = 0;
  static constexpr bool kPrefetchNewBlocks = false;
  static constexpr LargeOrderTable largeOrderSplit = kQuadColumnSplit;
  static constexpr ColumnLayout kColumnLayout = ColumnLayout::kQuadRuns;
};

struct Path2 {
  static constexpr int kIndex = 2;
  static constexpr int kTableOrderLimit = 15;
  static constexpr int kSingleCallOrderLimit = 14;
  static constexpr int kSwapListFromOrder = 31;  // never
  static constexpr bool kNeedsWorkArea = true;
  static constexpr Radix4Layout kRadix4Layout = Radix4Layout::kRadix4Only;
  static constexpr Negation kRadix4Negation = Negation::kSubtract;
  static constexpr Radix2Layout kRadix2Layout = Radix2Layout::kQuarterPairs;
  static constexpr RealSplitLayout kRealSplitLayout = RealSplitLayout::kSwappedGroups;
  static constexpr Negation kCompanionNegation = Negation::kSubtract;
  static constexpr int kCacheBlock = 0;
  static constexpr int kGatherLimit = 32768;
  static constexpr bool kPrefetchNewBlocks = false;
  static constexpr LargeOrderTable largeOrderSplit = {0, 0, 0, 0, 0, 0, 0, 0,  // 8 to 15
                                                      4, 4, 4, 5, 6, 6,        // 16 to 21
                                                      8, 8, 8, 8, 8, 8,        // 22 to 27
                                                      8, 8, 8, 0};             // 28 to 31
  /// largeOrderGroup: T, where a column group of a level of order m holds 2^T values.
  static constexpr LargeOrderTable largeOrderGroup = {0,  0,  0,  0,  0,  0,  0, 0,  // 8 to 15
                                                      9,  10, 10, 13, 13, 13,        // 16 to 21
                                                      14, 14, 14, 14, 14, 14,        // 22 to 27
                                                      14, 14, 14, 0};                // 28 to 31
  static constexpr ColumnLayout kColumnLayout = ColumnLayout::kStageGroups;
};

struct Path4 {
  static constexpr int kIndex = 4;
  static constexpr int kTableOrderLimit = 17;
  static constexpr int kSingleCallOrderLimit = 16;
  static constexpr int kSwapListFromOrder = 31;  // never
  static constexpr bool kNeedsWorkArea = true;
  static constexpr Radix4Layout kRadix4Layout = Radix4Layout::kRadix4ThenRadix2;
  static constexpr Negation kRadix4Negation = Negation::kSubtract;
  static constexpr Radix2Layout kRadix2Layout = Radix2Layout::kQuarterPairs;
  static constexpr RealSplitLayout kRealSplitLayout = RealSplitLayout::kSwappedGroups;
  static constexpr Negation kCompanionNegation = Negation::kSubtract;
  static constexpr int kCacheBlock = 2048;  // complex values: 16 KB
  static constexpr int kGatherLimit = 32768;
  static constexpr bool kPrefetchNewBlocks = false;
  static constexpr LargeOrderTable largeOrderSplit = {0, 0, 0, 0, 0, 0, 0, 0, 0,        // 8 to 16
                                                      3, 4, 4, 4, 5,                    // 17 to 21
                                                      8, 8, 8, 8, 8, 8,                 // 22 to 27
                                                      8, 8, 8, 0};                      // 28 to 31
  static constexpr LargeOrderTable largeOrderGroup = {0,  0,  0,  0,  0,  0,  0, 0, 0,  // 8 to 16
                                                      9,  10, 10, 10, 13,               // 17 to 21
                                                      15, 15, 15, 15, 15, 15,           // 22 to 27
                                                      15, 15, 15, 0};                   // 28 to 31
  static constexpr ColumnLayout kColumnLayout = ColumnLayout::kStageGroups;
};

/// Path 4's code with smaller limits and cache blocks; its tables negate by flipping the sign, so
/// its results differ from path 4's at most in the sign of a zero. It shares path 4's large-order
/// tables: where path 4 transforms rows of order 17 directly, path 3 takes them as one more level
/// with the same stages.
struct Path3 : Path4 {
  static constexpr int kIndex = 3;
  static constexpr int kTableOrderLimit = 16;
  static constexpr int kSingleCallOrderLimit = 15;
  static constexpr Negation kRadix4Negation = Negation::kFlipSign;
  static constexpr Negation kCompanionNegation = Negation::kFlipSign;
  static constexpr int kCacheBlock = 1024;  // complex values: 8 KB
  static constexpr int kGatherLimit = 65536;
  static constexpr bool kPrefetchNewBlocks = true;
};

/// largeOrderSplit and largeOrderGroup of `Path` for half-length order m; 0 outside the tables.
template <class Path>
constexpr int LargeOrderSplit(int m) {
  const int index = m - kFirstLargeOrder;
  if (index < 0 || index >= static_cast<int>(Path::largeOrderSplit.size())) return 0;
  return Path::largeOrderSplit[static_cast<std::size_t>(index)];
}

template <class Path>
constexpr int LargeOrderGroup(int m) {
  const int index = m - kFirstLargeOrder;
  if (index < 0 || index >= static_cast<int>(Path::largeOrderGroup.size())) return 0;
  return Path::largeOrderGroup[static_cast<std::size_t>(index)];
}

}  // namespace sonvik
