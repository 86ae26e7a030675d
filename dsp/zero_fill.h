#pragma once

// Clearing memory with the instruction set of each processor path. Within the library only the
// 20 words of a new set-up record are cleared; the kernels serve any size and alignment.
//
// Threads: any; nothing is shared.

#include <cstdint>

#include "dsp/real_fft.h"

namespace sonvik {

/// Clears `bytes` bytes from `block` with the kernel of path `Path`. Returns FftNullPointer for a
/// null `block` (tested first), FftBadLength for `bytes` below 1 (nothing written), else FftOk.
template <class Path>
FftStatus ZeroFill(void* block, int bytes);

/// The kernels clear `bytes` (at least 1) bytes at any alignment and return `block`.
/// Paths 2 to 4: 16-byte SSE2 stores; non-temporal ones for a clear of more than 512 KiB that
/// also reaches the largest second- or third-level cache the processor reports.
void* ZeroFillKernelSse2(void* block, int bytes);
/// Path 1: 8-byte MMX stores, ordinary or non-temporal; both leave the MMX state clear.
void* ZeroFillKernelMmx(void* block, int bytes);
void* ZeroFillKernelMmxNonTemporal(void* block, int bytes);
/// Path 0: 4-byte stores.
void* ZeroFillKernelWords(void* block, int bytes);

/// Path 1 clears this many bytes or more with its non-temporal kernel.
inline constexpr int kMmxNonTemporalClearBytes = 20480;
/// Paths 2 to 4 consider non-temporal stores only for clears above this size.
inline constexpr int kSse2NonTemporalMinimumBytes = 512 * 1024;

/// Bytes of the largest second- or third-level cache that a "GenuineIntel" processor reports
/// through its leaf-2 cache descriptors, or kNoCacheDescriptor (another vendor, or no listed
/// descriptor; dsp/cpu/processor.h). Paths 2 to 4 clear non-temporally from this size up.
int LargeCacheThreshold();

}  // namespace sonvik
