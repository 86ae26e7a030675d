#pragma once

// The forward real FFT of N = 2^order single-precision points, order 0 to 30, and the choice of
// the processor path that runs it.
//
// Use: choose the path once (AutoSelectProcessorPath), create one RealFftSetup per length, ask for
// the work-buffer size, allocate that buffer, transform each frame with it, free the set-up.
// Every operation reads `processorPath` when it is called and runs that path's implementation; a
// set-up serves only the path that created it, so the path must not change while set-ups live.
//
// Threads: nothing is locked. A live set-up is only read, so several threads may transform with
// one set-up at once, each with its own data and its own work buffer (or a null buffer).
//
// Failures are returned as FftStatus codes. A failed check changes nothing; nothing is logged and
// no exception leaves an operation.

#include <atomic>
#include <cstdint>

namespace sonvik {

/// Result of every FFT operation.
using FftStatus = std::int32_t;

inline constexpr FftStatus FftOk = 0;
/// A byte count below 1 (returned by the zero fill only).
inline constexpr FftStatus FftBadLength = -6;
/// A required pointer argument is null.
inline constexpr FftStatus FftNullPointer = -8;
/// A memory request failed.
inline constexpr FftStatus FftOutOfMemory = -9;
/// The order is outside 0 to 30.
inline constexpr FftStatus FftBadOrder = -15;
/// The scale flag is not one of the four below.
inline constexpr FftStatus FftBadScaleFlag = -16;
/// The record's `kind` word is not kRealFftSetupKind.
inline constexpr FftStatus FftNotASetup = -17;

/// Results of the two path selectors.
inline constexpr int ProcessorPathSelected = 0;
inline constexpr int ProcessorNotIntel = 20;
inline constexpr int ProcessorTypeUnknown = 21;

/// Scale flags, the third argument of RealFftCreate.
inline constexpr int FftScaleForwardByN = 1;  ///< forward result times 1/N
inline constexpr int FftScaleInverseByN = 2;  ///< forward result unscaled
inline constexpr int FftScaleBySqrtN = 4;     ///< forward result times 1/sqrt(N)
inline constexpr int FftNoScale = 8;          ///< forward result unscaled

/// `kind` of a live set-up; a released one holds 0.
inline constexpr std::int32_t kRealFftSetupKind = 6;

inline constexpr int kRealFftMaxOrder = 30;
/// Number of processor paths; paths are numbered 0 to kProcessorPathCount - 1.
inline constexpr int kProcessorPathCount = 5;

/// Everything a forward transform needs besides the data. Made by RealFftCreate, only read by
/// the transform, released by RealFftFree. The record owns `permutation`, `twiddles`,
/// `realSplitTwiddles` and `realSplitCompanion` (each a separate 32-byte-aligned block);
/// `radix2Twiddles`, `columnFftTwiddles` and `levelTwiddles` point into the block of `twiddles`.
/// Table pointers are null for orders 0 to 3 and where a route does not use them.
struct RealFftSetup {
  std::int32_t kind;            ///< kRealFftSetupKind while live, 0 once released
  std::int32_t order;           ///< 0 to 30
  std::int32_t scaleForward;    ///< 1: the forward result is multiplied by scaleFactor
  std::int32_t scaleInverse;    ///< 1 for FftScaleInverseByN and FftScaleBySqrtN; read by nothing
  float scaleFactor;            ///< 1/N, 1/sqrt(N), or 0 with FftNoScale
  std::int32_t hint;            ///< RealFftCreate's fourth argument, stored and never read
  std::int32_t workBytes;       ///< work-area bytes a forward transform needs; 0 for none
  std::int32_t ownsMemory;      ///< 1: the tables are released with the record
  std::uint32_t* permutation;   ///< bit-reversal index table or swap-pair list
  float* twiddles;              ///< radix-4 twiddle table, or the large-order block
  float* radix2Twiddles;        ///< into the large-order block: the split-halves route's
  std::uint32_t reserved;       ///< written by nothing; stays 0
  float* realSplitTwiddles;     ///< read by the recombination
  float* realSplitCompanion;    ///< built and released with the record; read by nothing
  float* columnFftTwiddles[3];  ///< into the large-order block, one per level
  float* levelTwiddles[3];      ///< into the large-order block, one per level
};

/// The processor path, 0 to 4, that every operation runs. 0 at load; written only by the two
/// selectors, read by every operation. Atomic because the fingerprinting stage selects on every
/// construction while other threads transform.
extern std::atomic<std::int32_t> processorPath;

/// Stores in `*size` the bytes of work buffer that RealFftForwardInPlace needs for `setup`:
/// workBytes + 16 (room to move the buffer up to a 16-byte boundary) when workBytes is above 0,
/// else 0. Checks in order: `size` null, `setup` null (FftNullPointer), kind (FftNotASetup).
FftStatus RealFftGetBufferSize(const RealFftSetup* setup, int* size);

/// Creates the set-up of a forward transform of 2^order points with `scaleFlag` on the current
/// path. `hint` is stored and never read. On success `*out` receives the record, which the caller
/// releases with RealFftFree; on failure `*out` is untouched and nothing stays allocated.
/// Checks in order: `out` null (FftNullPointer), order outside 0 to 30 (FftBadOrder), record
/// allocation (FftOutOfMemory), scale flag (FftBadScaleFlag), table allocation (FftOutOfMemory).
/// Orders 29 and 30 pass the order check and give FftOutOfMemory: their tables need 2^31 bytes.
FftStatus RealFftCreate(RealFftSetup** out, int order, int scaleFlag, int hint);

/// Replaces the 2^order floats at `data` by their packed real spectrum
/// [X_0, X_(N/2), Re X_1, Im X_1, ..., Re X_(N/2-1), Im X_(N/2-1)],
/// X_k = sum of x_j e^(-2 pi i jk/N), times scaleFactor when the set-up scales.
/// `data` needs float alignment, and 8-byte alignment for the orders of the large-order routes
/// (above 18, 17 and 16 on paths 4, 3 and 2, above 11 on paths 1 and 0). `buffer` is a work
/// buffer of at least the size
/// RealFftGetBufferSize reports, any alignment; null makes the call allocate and free its own.
/// Checks in order: `setup` null (FftNullPointer), kind (FftNotASetup), `data` null
/// (FftNullPointer); FftOutOfMemory when its own work area cannot be had, with `data` untouched.
FftStatus RealFftForwardInPlace(float* data, const RealFftSetup* setup, unsigned char* buffer);

/// Releases `setup` and its tables. A freed set-up must not be passed to any operation again.
/// Checks in order: `setup` null (FftNullPointer), kind (FftNotASetup).
FftStatus RealFftFree(RealFftSetup* setup);

/// Sets `processorPath` from the processor's identification, always. Returns
/// ProcessorPathSelected, or ProcessorNotIntel when the processor lacks CPUID or is not
/// "GenuineIntel" (the path is still set: another vendor's processor with SSE2 runs on path 2).
int AutoSelectProcessorPath();

/// Sets `processorPath` for a processor-type code and returns ProcessorPathSelected; returns
/// ProcessorTypeUnknown and leaves the path unchanged for a code that names no path.
int SelectProcessorPath(int processorType);

/// Entry points of the same block that touch no state: the first returns 1, the second stores 1
/// into `*value` and returns 1.
int ReturnOneEntry(int value);
int StoreOneEntry(int* value);

}  // namespace sonvik
