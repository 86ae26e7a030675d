#pragma once

#include <cstdint>

namespace sonvik {

struct CCompressedFingerprint;
struct CDatabaseFingerprint;

// Result codes of CFingerprintConverter::Convert; GetErrorText gives a text for each.
inline constexpr uint32_t kConverterOk = 0;
inline constexpr uint32_t kConverterDecompressionFailed = 1;
inline constexpr uint32_t kConverterIllegalSubSampleRate = 2;

/// Sub-sample rates that Convert accepts: every sub-fingerprint, or every fourth.
inline constexpr uint32_t kSubSampleEvery = 1;
inline constexpr uint32_t kSubSampleEveryFourth = 4;

/// Turns a compressed fingerprint into the streams and the duration that the song database holds.
/// Made by CreateFingerprintConverter and freed by DestroyFingerprintConverter
/// (fingerprint_converter_factory.h). One converter is used by one thread at a time.
class CFingerprintConverter {
 public:
  virtual ~CFingerprintConverter() = default;

  /// Frees the buffers of the previous conversion (on every call, also one that fails), then
  /// decodes `record` into both raw streams, sub-samples each by `subSampleRate` (1: a copy of the
  /// raw stream; 4: every fourth sub-fingerprint) and fills `out`. The duration is the record's
  /// when above 0, else it is computed from the count of the 3-second stream (or, without one, of
  /// the 6-second stream), and 0 without sub-fingerprints. `out`'s buffers belong to the converter
  /// and stay valid until its next Convert or its destruction.
  ///
  /// kConverterIllegalSubSampleRate for any other rate; kConverterDecompressionFailed when the
  /// record is not a whole, consistent compressed record (for a first stream that does not fit,
  /// "Something wrong with header" also goes to the standard output). `out` is untouched on a
  /// failure. Throws std::bad_alloc when memory runs out; the previous buffers are gone then too.
  virtual uint32_t Convert(const CCompressedFingerprint& record, uint32_t subSampleRate,
                           CDatabaseFingerprint& out) = 0;

  /// A static text for `code`; "an undefined error occurred" for any other value.
  virtual const char* GetErrorText(uint32_t code) = 0;
};

}  // namespace sonvik
