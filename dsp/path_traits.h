#pragma once

// What differs between the five processor paths, as data. The set-up builder and the forward
// driver are written once over these records; each path's operations are their instantiations.
//
// Notation used with them: N = 2^order real points, m = order - 1, n = 2^m complex values of the
// half-length transform.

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
};

/// Path 4's code with smaller limits and cache blocks; its tables negate by flipping the sign, so
/// its results differ from path 4's at most in the sign of a zero.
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

}  // namespace sonvik
