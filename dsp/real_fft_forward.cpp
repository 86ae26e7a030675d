#include "dsp/real_fft_forward.h"

#include <cstddef>
#include <cstdint>

#include "dsp/aligned_memory.h"
#include "dsp/path0/path0_kernels.h"
#include "dsp/path1/path1_kernels.h"
#include "dsp/path_traits.h"
#include "dsp/small_kernels.h"
#include "dsp/sse/large_order_kernels.h"
#include "dsp/sse/vector_kernels.h"
#include "dsp/swap_list_bit_reverse.h"

namespace sonvik {
namespace {

constexpr std::uintptr_t kWorkAlignment = 16;

// The kernels each path's driver calls. Paths 2 to 4 share the vector kernels.
template <class Path>
struct Kernels {
  static void SingleCall(const float* src, float* dst, int n, const RealFftSetup& setup,
                         float* work) {
    ComplexFftSingleCall<Path>(src, dst, n, setup.twiddles, setup.permutation, work);
  }
  static void BitReverseInPlace(float* data, int n, const RealFftSetup& setup) {
    sonvik::BitReverseInPlace<Path>(data, n, setup.permutation);
  }
  static void BitReverseCopy(const float* src, float* dst, int n, const RealFftSetup& setup) {
    sonvik::BitReverseCopy<Path>(src, dst, n, setup.permutation);
  }
  static void BlockPasses(float* data, int n, const RealFftSetup& setup, float* work) {
    Radix4BlockPasses<Path>(data, n, setup.twiddles, work, 1);
  }
  static void LargeOrder(const RealFftSetup& setup, float* data, int m, float* work) {
    FourStepTransform<Path>(&setup, data, m, work);
  }
  static void Scale(float scale, float* data, int count) { ScaleFloats<Path>(scale, data, count); }
  static void Recombine(float* data, int n, const RealFftSetup& setup) {
    RealSpectrumRecombine<Path>(data, n, 1, setup.realSplitTwiddles);
  }
};

template <>
struct Kernels<Path1> {
  static void SingleCall(const float* src, float* dst, int n, const RealFftSetup& setup,
                         float* work) {
    ComplexFftSingleCall_Path1(src, dst, n, setup.twiddles, setup.permutation, work);
  }
  static void BitReverseInPlace(float* data, int n, const RealFftSetup& setup) {
    SwapListBitReverseInPlace<Path1>(data, n, setup.permutation);
  }
  static void BitReverseCopy(const float* src, float* dst, int n, const RealFftSetup& setup) {
    BitReverseCopy_Path1(src, dst, n, setup.permutation);
  }
  static void BlockPasses(float* data, int n, const RealFftSetup& setup, float* work) {
    Radix4BlockPasses_Path1(data, n, setup.twiddles, work, 1);
  }
  static void LargeOrder(const RealFftSetup& setup, float* data, int m, float* work) {
    FourStepTransform_Path1(&setup, data, m, work);
  }
  static void Scale(float scale, float* data, int count) { ScaleFloats_Path1(scale, data, count); }
  static void Recombine(float* data, int n, const RealFftSetup& setup) {
    RealSpectrumRecombine_Path1(data, n, 1, setup.realSplitTwiddles);
  }
};

// Path 0 has no single-call route and no work area.
template <>
struct Kernels<Path0> {
  static void BitReverseInPlace(float* data, int n, const RealFftSetup& setup) {
    SwapListBitReverseInPlace<Path0>(data, n, setup.permutation);
  }
  static void BitReverseCopy(const float* src, float* dst, int n, const RealFftSetup& setup) {
    BitReverseCopy_Path0(src, dst, n, setup.permutation);
  }
  static void BlockPasses(float* data, int n, const RealFftSetup& setup, float* /*work*/) {
    Radix4BlockPasses_Path0(data, n, setup.twiddles);
  }
  static void LargeOrder(const RealFftSetup& setup, float* data, int m, float* work) {
    FourStepTransform_Path0(&setup, data, m, work);
  }
  static void Scale(float scale, float* data, int count) { ScaleFloats_Path0(scale, data, count); }
  static void Recombine(float* data, int n, const RealFftSetup& setup) {
    RealSpectrumRecombine_Path0(data, n, 1, setup.realSplitTwiddles);
  }
};

// The work area: none, the caller's buffer moved up to a 16-byte boundary, or an allocation of
// its own that is released when the transform ends.
class WorkArea {
 public:
  WorkArea(const RealFftSetup& setup, unsigned char* buffer) {
    if (setup.workBytes <= 0) return;
    if (buffer != nullptr) {
      const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(buffer);
      const std::uintptr_t aligned = (address + kWorkAlignment - 1) & ~(kWorkAlignment - 1);
      area_ = reinterpret_cast<float*>(buffer + (aligned - address));
      return;
    }
    owned_ = AlignedAlloc(setup.workBytes);
    area_ = static_cast<float*>(owned_);
    failed_ = owned_ == nullptr;
  }
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  ~WorkArea() { AlignedFree(owned_); }

  bool failed() const { return failed_; }
  float* get() const { return area_; }

 private:
  float* area_ = nullptr;
  void* owned_ = nullptr;
  bool failed_ = false;
};

}  // namespace

template <class Path>
FftStatus RealFftForward(const float* src, float* dst, const RealFftSetup* setup,
                         unsigned char* buffer) {
  if (setup == nullptr) return FftNullPointer;
  if (setup->kind != kRealFftSetupKind) return FftNotASetup;
  if (src == nullptr || dst == nullptr) return FftNullPointer;
  const int order = setup->order;
  if (order <= kLargestSmallKernelOrder) {
    if (setup->scaleForward == 1) {
      RealFftSmallScaledKernelTable[order](src, dst, setup->scaleFactor);
    } else {
      RealFftSmallKernelTable[order](src, dst);
    }
    return FftOk;
  }
  const WorkArea work(*setup, buffer);
  if (work.failed()) return FftOutOfMemory;
  const int m = order - 1;
  const int n = 1 << m;
  using K = Kernels<Path>;
  const bool largeOrder = m > Path::kTableOrderLimit;
  if constexpr (Path::kSingleCallOrderLimit > 0) {
    if (m <= Path::kSingleCallOrderLimit) K::SingleCall(src, dst, n, *setup, work.get());
  }
  if (m > Path::kSingleCallOrderLimit) {
    if (src == dst) {
      K::BitReverseInPlace(dst, n, *setup);
    } else {
      K::BitReverseCopy(src, dst, n, *setup);
    }
    if (largeOrder) {
      K::LargeOrder(*setup, dst, m, work.get());
    } else {
      K::BlockPasses(dst, n, *setup, work.get());
    }
  }
  // The large-order route scales each of its pieces itself.
  if (!largeOrder && setup->scaleForward == 1) K::Scale(setup->scaleFactor, dst, 2 * n);
  // X_0 and X_(N/2) from complex value 0 of the half-length result.
  const float a = dst[0];
  const float b = dst[1];
  dst[0] = a + b;
  dst[1] = a - b;
  K::Recombine(dst, n, *setup);
  return FftOk;
}

template <class Path>
FftStatus RealFftForwardInPlaceOnPath(float* data, const RealFftSetup* setup,
                                      unsigned char* buffer) {
  return RealFftForward<Path>(data, data, setup, buffer);
}

#define SONVIK_INSTANTIATE_FORWARD(Path)                                             \
  template FftStatus RealFftForward<Path>(const float*, float*, const RealFftSetup*, \
                                          unsigned char*);                           \
  template FftStatus RealFftForwardInPlaceOnPath<Path>(float*, const RealFftSetup*, unsigned char*);

SONVIK_INSTANTIATE_FORWARD(Path0)
SONVIK_INSTANTIATE_FORWARD(Path1)
SONVIK_INSTANTIATE_FORWARD(Path2)
SONVIK_INSTANTIATE_FORWARD(Path3)
SONVIK_INSTANTIATE_FORWARD(Path4)

#undef SONVIK_INSTANTIATE_FORWARD

}  // namespace sonvik
