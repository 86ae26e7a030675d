#pragma once

#include <cstdint>
#include <vector>

namespace sonvik {

/// The chroma result of one generator: the pitch-class frames, the segment scores behind the
/// tuning estimate, and the blob that carries both in one byte buffer (chroma_blob.h).
///
/// Ownership: `data` and `scores` are borrowed from the generator's chroma extractor and stay
/// valid until the generator is destroyed or its GetChroma runs again. `magic` and `version` point
/// to static texts. `blob` belongs to the record: each WriteChromaBlob replaces it, freeing the
/// blob written before, and the record frees it when it is destroyed. Copies share the borrowed
/// pointers and copy the blob.
class CChromaData {
 public:
  const char* magic = nullptr;  ///< "CHR ", set by WriteChromaBlob; not NUL-terminated in the blob
  const char* version = nullptr;  ///< "1.0 ", set by WriteChromaBlob
  float sampleRate = 0.0f;        ///< of the analysed audio, 5512.5 Hz
  uint32_t samplesPerFrame = 0;   ///< samples of 5512.5 Hz audio per chroma frame
  uint32_t bins = 0;              ///< pitch classes per frame
  uint32_t frames = 0;            ///< number of chroma frames
  uint32_t dataBytes = 0;         ///< frames x bins x 2, the byte count of `data`
  float duration = 0.0f;          ///< frames x samples per frame / 5512.5, in seconds
  /// bins x frames values, row by row: all frames of pitch class 1, then of pitch class 2, ...;
  /// each a share of its frame's total times 32768.
  const uint16_t* data = nullptr;
  uint32_t scoreCount = 0;        ///< number of segment scores
  const float* scores = nullptr;  ///< the segment scores, in segment order
  std::vector<uint8_t> blob;      ///< the serialised record; empty until WriteChromaBlob
};

}  // namespace sonvik
