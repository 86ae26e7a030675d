#include "dsp/real_fft_setup.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "dsp/aligned_memory.h"
#include "dsp/large_order_setup.h"
#include "dsp/path_traits.h"
#include "dsp/small_kernels.h"
#include "dsp/twiddle_tables.h"
#include "dsp/zero_fill.h"

namespace sonvik {
namespace {

constexpr std::size_t Pow2(int exponent) {
  return std::size_t{1} << exponent;
}

// A request of 2^31 bytes or more is refused like a failed allocation.
constexpr std::uint64_t kLargestRequest = INT_MAX;

template <class Path>
void* Allocate(std::uint64_t bytes) {
  if (bytes > kLargestRequest) return nullptr;
  void* block = AlignedAlloc(static_cast<int>(bytes));
  if constexpr (Path::kPrefetchNewBlocks) {
    if (block != nullptr) __builtin_prefetch(static_cast<const char*>(block) + 128);
  }
  return block;
}

// Frees the quarter sine table when creation ends, whichever way it ends.
class SineTable {
 public:
  explicit SineTable(void* block) : block_(static_cast<float*>(block)) {}
  SineTable(const SineTable&) = delete;
  SineTable& operator=(const SineTable&) = delete;
  ~SineTable() { AlignedFree(block_); }
  float* get() const { return block_; }

 private:
  float* block_;
};

// Applies a scale flag; false for a flag that names no scaling.
bool ApplyScaleFlag(RealFftSetup* setup, int scaleFlag) {
  const double points = static_cast<double>(Pow2(setup->order));
  switch (scaleFlag) {
    case FftScaleForwardByN:
      setup->scaleForward = 1;
      setup->scaleFactor = static_cast<float>(1.0 / points);
      return true;
    case FftScaleInverseByN:
      setup->scaleInverse = 1;
      setup->scaleFactor = static_cast<float>(1.0 / points);
      return true;
    case FftScaleBySqrtN:
      setup->scaleForward = 1;
      setup->scaleInverse = 1;
      // One rounding, of the double-precision quotient.
      setup->scaleFactor = static_cast<float>(1.0 / std::sqrt(points));
      return true;
    case FftNoScale:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ReleaseRealFftSetup(RealFftSetup* setup) {
  setup->kind = 0;
  if (setup->ownsMemory != 1) return;
  AlignedFree(setup->permutation);
  AlignedFree(setup->twiddles);
  AlignedFree(setup->realSplitTwiddles);
  AlignedFree(setup->realSplitCompanion);
  AlignedFree(setup);
}

template <class Path>
FftStatus BuildComplexFftTables(RealFftSetup* setup, int m, const float* sine, int order) {
  const std::size_t n = Pow2(m);
  setup->permutation = static_cast<std::uint32_t*>(Allocate<Path>(RoundUp16(4 * (n / 4) + 4)));
  if (setup->permutation == nullptr) return FftOutOfMemory;
  if (m >= Path::kSwapListFromOrder) {
    BuildSwapPairList(m, setup->permutation);
  } else {
    BuildBitReversalTable(m, setup->permutation);
  }
  if (m <= Path::kTableOrderLimit) {
    setup->twiddles = static_cast<float*>(Allocate<Path>(RoundUp16(8 * n + 8)));
    if (setup->twiddles == nullptr) return FftOutOfMemory;
    BuildRadix4Twiddles<Path>(m, sine, order, setup->twiddles);
    setup->workBytes = Path::kNeedsWorkArea ? static_cast<std::int32_t>(8 * n) : 0;
    return FftOk;
  }
  const LargeOrderSizes sizes = GetLargeOrderSizes<Path>(m);
  void* block = Allocate<Path>(sizes.blockBytes);
  if (block == nullptr) return FftOutOfMemory;
  void* temp = nullptr;
  if (sizes.tempBytes > 0) {
    temp = Allocate<Path>(sizes.tempBytes);
    if (temp == nullptr) {
      AlignedFree(block);
      return FftOutOfMemory;
    }
  }
  // From here on the record owns the block through word 9.
  BuildLargeOrderTables<Path>(setup, m, sine, order, block, temp);
  AlignedFree(temp);
  return FftOk;
}

template <class Path>
FftStatus RealFftCreateOnPath(RealFftSetup** out, int order, int scaleFlag, int hint) {
  if (out == nullptr) return FftNullPointer;
  if (order < 0 || order > kRealFftMaxOrder) return FftBadOrder;
  auto* setup = static_cast<RealFftSetup*>(Allocate<Path>(sizeof(RealFftSetup)));
  if (setup == nullptr) return FftOutOfMemory;
  ZeroFill<Path>(setup, sizeof(RealFftSetup));
  setup->kind = kRealFftSetupKind;
  setup->order = order;
  setup->hint = hint;
  setup->ownsMemory = 1;
  if (!ApplyScaleFlag(setup, scaleFlag)) {
    ReleaseRealFftSetup(setup);
    return FftBadScaleFlag;
  }
  if (order <= kLargestSmallKernelOrder) {
    // The fixed-size kernels need no table and no work area.
    *out = setup;
    return FftOk;
  }
  if (order - 1 > Path::kTableOrderLimit &&
      GetLargeOrderSizes<Path>(order - 1).blockBytes > kLargestRequest) {
    // Orders 29 and 30: the large-order block would be refused, so it is refused before a
    // quarter sine table of up to 1 GiB is computed for nothing.
    ReleaseRealFftSetup(setup);
    return FftOutOfMemory;
  }
  const std::size_t points = Pow2(order);
  const SineTable sine(Allocate<Path>(RoundUp16(4 * (points / 4) + 4)));
  if (sine.get() == nullptr) {
    ReleaseRealFftSetup(setup);
    return FftOutOfMemory;
  }
  BuildQuarterSineTable(order, sine.get());
  const FftStatus status = BuildComplexFftTables<Path>(setup, order - 1, sine.get(), order);
  if (status != FftOk) {
    ReleaseRealFftSetup(setup);
    return status;
  }
  const std::size_t splitBytes = RoundUp16(8 * (points / 4));
  setup->realSplitTwiddles = static_cast<float*>(Allocate<Path>(splitBytes));
  if (setup->realSplitTwiddles == nullptr) {
    ReleaseRealFftSetup(setup);
    return FftOutOfMemory;
  }
  BuildRealSplitTwiddles<Path>(order, sine.get(), setup->realSplitTwiddles);
  setup->realSplitCompanion = static_cast<float*>(Allocate<Path>(splitBytes));
  if (setup->realSplitCompanion == nullptr) {
    ReleaseRealFftSetup(setup);
    return FftOutOfMemory;
  }
  BuildRealSplitCompanionTable<Path>(order, sine.get(), setup->realSplitCompanion);
  *out = setup;
  return FftOk;
}

FftStatus RealFftGetBufferSizeOnAnyPath(const RealFftSetup* setup, int* size) {
  if (size == nullptr || setup == nullptr) return FftNullPointer;
  if (setup->kind != kRealFftSetupKind) return FftNotASetup;
  // The 16 extra bytes let the transform move the buffer up to a 16-byte boundary.
  *size = setup->workBytes > 0 ? setup->workBytes + 16 : 0;
  return FftOk;
}

FftStatus RealFftFreeOnAnyPath(RealFftSetup* setup) {
  if (setup == nullptr) return FftNullPointer;
  if (setup->kind != kRealFftSetupKind) return FftNotASetup;
  ReleaseRealFftSetup(setup);
  return FftOk;
}

#define SONVIK_INSTANTIATE_SETUP(Path)                                         \
  template FftStatus RealFftCreateOnPath<Path>(RealFftSetup**, int, int, int); \
  template FftStatus BuildComplexFftTables<Path>(RealFftSetup*, int, const float*, int);

SONVIK_INSTANTIATE_SETUP(Path0)
SONVIK_INSTANTIATE_SETUP(Path1)
SONVIK_INSTANTIATE_SETUP(Path2)
SONVIK_INSTANTIATE_SETUP(Path3)
SONVIK_INSTANTIATE_SETUP(Path4)

#undef SONVIK_INSTANTIATE_SETUP

}  // namespace sonvik
