#pragma once

// The library's one source of memory: every set-up record, table and work area comes from
// AlignedAlloc and goes back through AlignedFree. The heap underneath can be replaced, so that a
// test can make any single request fail.
//
// Threads: any. InstallHeapHooks is meant for tests and must not race with allocations.

#include <cstddef>

namespace sonvik {

/// Every block starts on this boundary.
inline constexpr std::size_t kAlignedBlockAlignment = 32;

/// Returns a block of `bytes` bytes starting on a 32-byte boundary, or null when `bytes` is 0 or
/// negative (the heap is not asked) or the heap refuses. The raw address of the heap block is
/// kept in the pointer-wide word just below the returned address. Release with AlignedFree.
void* AlignedAlloc(int bytes);

/// Releases a block from AlignedAlloc; null does nothing.
void AlignedFree(void* block);

/// The heap under AlignedAlloc: `allocate` returns null on failure, `release` takes what
/// `allocate` returned.
struct HeapHooks {
  void* (*allocate)(std::size_t bytes);
  void (*release)(void* raw);
};

/// Makes AlignedAlloc and AlignedFree use `hooks` (a member that is null stands for the standard
/// heap) and returns the hooks that were installed before. Blocks must go back to the heap they
/// came from.
HeapHooks InstallHeapHooks(HeapHooks hooks);

}  // namespace sonvik
