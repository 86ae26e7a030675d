#include "dsp/real_fft.h"

#include "dsp/cpu/processor.h"
#include "dsp/path_traits.h"
#include "dsp/real_fft_forward.h"
#include "dsp/real_fft_setup.h"

namespace sonvik {

std::atomic<std::int32_t> processorPath{0};

namespace {

using CreateEntry = FftStatus (*)(RealFftSetup**, int, int, int);
using BufferSizeEntry = FftStatus (*)(const RealFftSetup*, int*);
using FreeEntry = FftStatus (*)(RealFftSetup*);
using ForwardInPlaceEntry = FftStatus (*)(float*, const RealFftSetup*, unsigned char*);

constexpr CreateEntry kCreateTable[kProcessorPathCount] = {
    RealFftCreateOnPath<Path0>, RealFftCreateOnPath<Path1>, RealFftCreateOnPath<Path2>,
    RealFftCreateOnPath<Path3>, RealFftCreateOnPath<Path4>};
// Release and the buffer size read only what every path's record holds alike.
constexpr BufferSizeEntry kBufferSizeTable[kProcessorPathCount] = {
    RealFftGetBufferSizeOnAnyPath, RealFftGetBufferSizeOnAnyPath, RealFftGetBufferSizeOnAnyPath,
    RealFftGetBufferSizeOnAnyPath, RealFftGetBufferSizeOnAnyPath};
constexpr FreeEntry kFreeTable[kProcessorPathCount] = {RealFftFreeOnAnyPath, RealFftFreeOnAnyPath,
                                                       RealFftFreeOnAnyPath, RealFftFreeOnAnyPath,
                                                       RealFftFreeOnAnyPath};
constexpr ForwardInPlaceEntry kForwardInPlaceTable[kProcessorPathCount] = {
    RealFftForwardInPlaceOnPath<Path0>, RealFftForwardInPlaceOnPath<Path1>,
    RealFftForwardInPlaceOnPath<Path2>, RealFftForwardInPlaceOnPath<Path3>,
    RealFftForwardInPlaceOnPath<Path4>};

// Codes the selectors accept beside those the classification produces.
constexpr int kProcessorTypeUnidentified = -1;  // runs on path 0
constexpr int kProcessorTypeUnclassified = 34;  // runs on path 4

constexpr int kUnknownType = -1;

// The path of a processor-type code, or kUnknownType for a code that names none.
int PathOfProcessorType(int processorType) {
  switch (processorType) {
    case kProcessorTypeUnidentified:
    case kProcessorNoCpuid:
    case kProcessorFamily5:
    case kProcessorFamily5Mmx:
    case kProcessorFamily6:
    case kProcessorFamily6Mmx:
      return Path0::kIndex;
    case kProcessorFamily6Sse:
    case kProcessorFamily7:
    case kProcessorFamily15:
    case kProcessorOtherSse:
      return Path1::kIndex;
    case kProcessorFamily15Sse2:
    case kProcessorFamily15Sse2Ht:
    case kProcessorFamily6Sse2:
    case kProcessorOtherSse2:
      return Path2::kIndex;
    case kProcessorFamily15Sse3:
    case kProcessorFamily6Sse3:
    case kProcessorFamily15Sse3Long:
    case kProcessorOtherSse3:
      return Path3::kIndex;
    case kProcessorSsse3:
    case kProcessorTypeUnclassified:
      return Path4::kIndex;
    default:
      return kUnknownType;
  }
}

int CurrentPath() {
  return processorPath.load(std::memory_order_relaxed);
}

}  // namespace

FftStatus RealFftGetBufferSize(const RealFftSetup* setup, int* size) {
  return kBufferSizeTable[CurrentPath()](setup, size);
}

FftStatus RealFftCreate(RealFftSetup** out, int order, int scaleFlag, int hint) {
  return kCreateTable[CurrentPath()](out, order, scaleFlag, hint);
}

FftStatus RealFftForwardInPlace(float* data, const RealFftSetup* setup, unsigned char* buffer) {
  return kForwardInPlaceTable[CurrentPath()](data, setup, buffer);
}

FftStatus RealFftFree(RealFftSetup* setup) {
  return kFreeTable[CurrentPath()](setup);
}

int SelectProcessorPath(int processorType) {
  const int path = PathOfProcessorType(processorType);
  if (path == kUnknownType) return ProcessorTypeUnknown;
  processorPath.store(path, std::memory_order_relaxed);
  return ProcessorPathSelected;
}

int AutoSelectProcessorPath() {
  const int path = PathOfProcessorType(GetProcessorType());
  // A code that names no path runs on path 0, the one every processor can run.
  processorPath.store(path == kUnknownType ? Path0::kIndex : path, std::memory_order_relaxed);
  if (IsCpuidSupported() == 0) return ProcessorNotIntel;
  if (IsGenuineIntel() == 0) return ProcessorNotIntel;
  return ProcessorPathSelected;
}

int ReturnOneEntry(int /*value*/) {
  return 1;
}

int StoreOneEntry(int* value) {
  *value = 1;
  return 1;
}

}  // namespace sonvik
