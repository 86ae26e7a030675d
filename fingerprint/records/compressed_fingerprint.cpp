/*
 * Copies and compares records that hold their bytes through a plain pointer; copy construction and
 * assignment both go through CopyBytes, so each ends with a buffer of its own.
 */
#include "fingerprint/records/compressed_fingerprint.h"

#include <cstring>

namespace sonvik {
namespace {

// The owning copy's bytes, or null when `source` holds none.
uint8_t* CopyBytes(const CCompressedFingerprint& source) {
  // An empty source yields null rather than a zero-size allocation that someone would still have
  // to free.
  if (source.data == nullptr || source.length == 0) return nullptr;
  auto* bytes = new uint8_t[source.length];
  std::memcpy(bytes, source.data, source.length);
  return bytes;
}

}  // namespace

CCompressedFingerprint::CCompressedFingerprint(const CCompressedFingerprint& other)
    : data(CopyBytes(other)),
      length(other.length),
      duration(other.duration),
      silencePercentage(other.silencePercentage) {}

CCompressedFingerprint& CCompressedFingerprint::operator=(const CCompressedFingerprint& other) {
  if (this == &other) return *this;
  // Allocating before the delete keeps the old bytes in place if new throws.
  uint8_t* bytes = CopyBytes(other);
  delete[] data;
  data = bytes;
  length = other.length;
  duration = other.duration;
  silencePercentage = other.silencePercentage;
  return *this;
}

bool CCompressedFingerprint::operator==(const CCompressedFingerprint& other) const {
  if (length != other.length || duration != other.duration ||
      silencePercentage != other.silencePercentage) {
    return false;
  }
  // The lengths are equal by here, so one length bounds both buffers; a shared pointer needs no
  // byte comparison.
  if (length == 0 || data == other.data) return true;
  if (data == nullptr || other.data == nullptr) return false;
  return std::memcmp(data, other.data, length) == 0;
}

}  // namespace sonvik
