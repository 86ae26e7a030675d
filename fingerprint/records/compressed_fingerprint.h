#pragma once

#include <cstdint>

namespace sonvik {

/// A compressed fingerprint: the byte record of compressed_fingerprint_format.h with the duration
/// and the share of silent frames of the audio it was made from.
///
/// Ownership is not tracked by the record, and it has no destructor that frees anything:
/// - A record filled by a generator's GetFingerprint (or by CFingerprintCompressor::Compress)
///   borrows `data` from the generator's compressor. The bytes stay valid until the next
///   compression or the generator's destruction. Never free them, and never make such a record the
///   target of an assignment (the assignment would free the borrowed bytes).
/// - A record made by copy construction or assignment owns its `data`, allocated with
///   `new uint8_t[]`. Whoever made the owning copy frees it with `delete[] record.data`.
///
/// `data` holds `length` bytes and is null only together with length 0.
struct CCompressedFingerprint {
  CCompressedFingerprint() = default;

  /// Owning deep copy. Throws std::bad_alloc when the bytes cannot be allocated.
  CCompressedFingerprint(const CCompressedFingerprint& other);

  /// Frees the bytes this record holds, then copies `other` deeply; self-assignment does nothing.
  /// Throws std::bad_alloc, leaving this record unchanged, when the bytes cannot be allocated.
  CCompressedFingerprint& operator=(const CCompressedFingerprint& other);

  /// Equal when length, duration (exactly), silence percentage and all bytes are equal.
  bool operator==(const CCompressedFingerprint& other) const;

  uint8_t* data = nullptr;
  uint32_t length = 0;             // bytes
  float duration = 0.0f;           // seconds of audio
  int32_t silencePercentage = -1;  // percentage of silent frames, -1 when unknown
};

}  // namespace sonvik
