#pragma once

#include <cstdint>

namespace sonvik {

/// The four streams and the duration that the song database keeps of one fingerprint: each
/// stream raw and sub-sampled, as little-endian u32 sub-fingerprints with byte lengths (4 per
/// sub-fingerprint). The record owns nothing: its buffers belong to whoever filled it (a
/// converter, until its next conversion or destruction). A buffer is null only with length 0.
struct CDatabaseFingerprint {
  const uint8_t* threeSecondRaw = nullptr;
  uint32_t threeSecondRawLength = 0;
  const uint8_t* threeSecondSubSampled = nullptr;
  uint32_t threeSecondSubSampledLength = 0;
  const uint8_t* sixSecondRaw = nullptr;
  uint32_t sixSecondRawLength = 0;
  const uint8_t* sixSecondSubSampled = nullptr;
  uint32_t sixSecondSubSampledLength = 0;
  float duration = 0.0f;  ///< seconds
};

}  // namespace sonvik
