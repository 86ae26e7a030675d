#include "fingerprint/stages/fft.h"

#include <cmath>
#include <cstddef>

#include "dsp/real_fft.h"

namespace sonvik {
namespace {

constexpr int kFftHint = 2;  // stored by the transform and never read

}  // namespace

CFft::CFft(int32_t size) : size_(size) {
  AutoSelectProcessorPath();
  // Exact for powers of two.
  const int order = static_cast<int>(std::log(static_cast<double>(size)) / std::log(2.0));
  if (RealFftCreate(&setup_, order, FftNoScale, kFftHint) != FftOk) setup_ = nullptr;
  int bytes = 0;
  if (setup_ != nullptr && RealFftGetBufferSize(setup_, &bytes) == FftOk && bytes > 0) {
    buffer_.resize(static_cast<std::size_t>(bytes));
  }
}

CFft::~CFft() {
  if (setup_ != nullptr) RealFftFree(setup_);
}

int32_t CFft::Forward(float* frame) {
  return RealFftForwardInPlace(frame, setup_, buffer_.data());
}

}  // namespace sonvik
