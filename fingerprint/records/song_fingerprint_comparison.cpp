#include "fingerprint/records/song_fingerprint_comparison.h"

#include <utility>

namespace sonvik {

CSongFingerprintComparison::~CSongFingerprintComparison() = default;

void CSongFingerprintComparison::Reset(int32_t blockCount) {
  offsets_ = {};
  bitErrorRates_ = {};
  blockCount_ = 0;
  if (blockCount <= 0) return;
  const auto count = static_cast<size_t>(blockCount);
  // Both arrays are made before either is kept, so that a failure leaves the record empty.
  std::vector<int32_t> offsets(count);
  std::vector<float> bitErrorRates(count);
  offsets_ = std::move(offsets);
  bitErrorRates_ = std::move(bitErrorRates);
  blockCount_ = blockCount;
}

}  // namespace sonvik
