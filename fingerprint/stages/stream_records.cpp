/*
 * Converts between a chunk's rate in Hz and its index in kSampleRates, and checks a chunk's format
 * from that index.
 */
#include "fingerprint/stages/stream_records.h"

#include <cstddef>

namespace sonvik {

bool CAudioChunk::SetSampleRate(uint32_t rate) {
  for (std::size_t i = 0; i < kSampleRates.size(); ++i) {
    if (kSampleRates[i] == rate) {
      rateIndex = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

uint32_t CAudioChunk::SampleRate() const {
  // The index is a public field, so both ends are tested before it subscripts the table.
  if (rateIndex < 0 || static_cast<std::size_t>(rateIndex) >= kSampleRates.size()) return 0;
  return kSampleRates[static_cast<std::size_t>(rateIndex)];
}

bool CAudioChunk::IsValid() const {
  return SampleRate() != 0 && (bitsPerSample == 8 || bitsPerSample == 16) &&
         (channels == 1 || channels == 2);
}

}  // namespace sonvik
