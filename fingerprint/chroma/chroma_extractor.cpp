/*
 * Keeps one power spectrum in sixteen as a column of filter bank output in a single growing array.
 * CountFrame must run before AddSpectrum for each frame, since the counter decides which spectra
 * are kept.
 */
#include "fingerprint/chroma/chroma_extractor.h"

#include <new>

#include "fingerprint/chroma/chroma_filter_bank.h"
#include "runtime/platform/allocation.h"

namespace sonvik {

static_assert(CChromaExtractor::kRows == CChromaFilterBank::kRows);

std::unique_ptr<CChromaExtractor> CChromaExtractor::Create(float sampleRate,
                                                           uint32_t frameSize) noexcept {
  try {
    return std::make_unique<CChromaExtractor>(sampleRate, frameSize);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CChromaExtractor::CChromaExtractor(float sampleRate, uint32_t frameSize)
    : bank_(CChromaFilterBank::Get(sampleRate, frameSize)) {}

CChromaExtractor::~CChromaExtractor() = default;

void CChromaExtractor::CountFrame() {
  ++frameCounter_;
}

void CChromaExtractor::AddSpectrum(const float* power) {
  // Wrap-around of the 32-bit counter keeps the pattern, since 16 divides 2^32.
  if (frameCounter_ % kSpectrumStep != 1) {
    return;
  }
  const bool grows = columns_.size() + kRows > columns_.capacity();
  try {
    if (grows && AllocationShouldFail()) throw std::bad_alloc();
    columns_.resize(columns_.size() + kRows);
  } catch (const std::bad_alloc&) {
    // A failed resize leaves the earlier columns intact, and the lost one is not counted, so
    // columns_ holds 36 values per counted column.
    lostSpectrum_ = true;
    return;
  }
  bank_->Apply(power, columns_.data() + columns_.size() - kRows);
  ++columnsTaken_;
}

const double* CChromaExtractor::Column(uint32_t index) const noexcept {
  return columns_.data() + static_cast<size_t>(index) * kRows;
}

}  // namespace sonvik
