/*
 * Owns one real FFT of fixed length: the constructor makes the set-up and a work buffer of the
 * size it asks for, and Forward hands both to the library's in-place transform.
 */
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
  RealFftSetup* setup = nullptr;
  // setup_ takes ownership only on success, so IsValid reflects creation.
  if (RealFftCreate(&setup, order, FftNoScale, kFftHint) == FftOk) setup_.reset(setup);
  int bytes = 0;
  if (setup_ && RealFftGetBufferSize(setup_.get(), &bytes) == FftOk && bytes > 0) {
    buffer_.resize(static_cast<std::size_t>(bytes));
  }
}

void CFft::SetupDeleter::operator()(RealFftSetup* setup) const {
  RealFftFree(setup);
}

int32_t CFft::Forward(float* frame) {
  return RealFftForwardInPlace(frame, setup_.get(), buffer_.data());
}

}  // namespace sonvik
