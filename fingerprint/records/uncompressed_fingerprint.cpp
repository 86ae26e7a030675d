/*
 * Manages two independently sized byte buffers together with the figures that describe them.
 * Copies allocate through CopyStream, while moves take over the buffers and clear the source. Copy
 * assignment combines the two: it makes a full copy, then moves that in. Each path keeps a buffer
 * and its length in step, because copying and comparing trust the length alone to tell whether
 * there are bytes to read.
 */
#include "fingerprint/records/uncompressed_fingerprint.h"

#include <cstring>
#include <utility>

namespace sonvik {
namespace {

// Length 0 returns before `bytes` is looked at, so a null source is fine there and no zero-size
// buffer is made.
std::unique_ptr<uint8_t[]> CopyStream(const uint8_t* bytes, uint32_t length) {
  if (length == 0) return nullptr;
  auto copy = std::make_unique_for_overwrite<uint8_t[]>(length);
  std::memcpy(copy.get(), bytes, length);
  return copy;
}

// The length test comes first because memcmp must not be given null pointers, even for 0 bytes,
// and empty streams are null.
bool SameBytes(const uint8_t* a, const uint8_t* b, uint32_t length) {
  return length == 0 || std::memcmp(a, b, length) == 0;
}

}  // namespace

CUncompressedFingerprint::CUncompressedFingerprint(const uint8_t* threeSecond,
                                                   uint32_t threeSecondLength,
                                                   const uint8_t* sixSecond,
                                                   uint32_t sixSecondLength)
    : threeSecondData_(CopyStream(threeSecond, threeSecondLength)),
      threeSecondLength_(threeSecondLength),
      sixSecondData_(CopyStream(sixSecond, sixSecondLength)),
      sixSecondLength_(sixSecondLength) {}

CUncompressedFingerprint::CUncompressedFingerprint(const CUncompressedFingerprint& other)
    : threeSecondData_(CopyStream(other.threeSecondData_.get(), other.threeSecondLength_)),
      threeSecondLength_(other.threeSecondLength_),
      sixSecondData_(CopyStream(other.sixSecondData_.get(), other.sixSecondLength_)),
      sixSecondLength_(other.sixSecondLength_),
      duration_(other.duration_),
      silencePercentage_(other.silencePercentage_) {}

CUncompressedFingerprint& CUncompressedFingerprint::operator=(
    const CUncompressedFingerprint& other) {
  // The local copy is a non-const object, so std::move selects the move overload below; calling
  // this overload again would recurse without end.
  if (this != &other) {
    // Copy first, so that a failed allocation leaves this record as it was.
    CUncompressedFingerprint copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CUncompressedFingerprint::CUncompressedFingerprint(CUncompressedFingerprint&& other) noexcept
    : threeSecondData_(std::move(other.threeSecondData_)),
      threeSecondLength_(other.threeSecondLength_),
      sixSecondData_(std::move(other.sixSecondData_)),
      sixSecondLength_(other.sixSecondLength_),
      duration_(other.duration_),
      silencePercentage_(other.silencePercentage_) {
  // Moving the pointers leaves them null but does not touch the lengths; without this call `other`
  // would claim bytes that it no longer has, and copying it would read from null.
  other.Clear();
}

CUncompressedFingerprint& CUncompressedFingerprint::operator=(
    CUncompressedFingerprint&& other) noexcept {
  // On self-move the closing Clear would wipe the very record that should be kept.
  if (this != &other) {
    threeSecondData_ = std::move(other.threeSecondData_);
    threeSecondLength_ = other.threeSecondLength_;
    sixSecondData_ = std::move(other.sixSecondData_);
    sixSecondLength_ = other.sixSecondLength_;
    duration_ = other.duration_;
    silencePercentage_ = other.silencePercentage_;
    other.Clear();
  }
  return *this;
}

CUncompressedFingerprint::~CUncompressedFingerprint() {
  Clear();
}

void CUncompressedFingerprint::Clear() {
  threeSecondData_.reset();
  threeSecondLength_ = 0;
  sixSecondData_.reset();
  sixSecondLength_ = 0;
  duration_ = 0.0f;
  silencePercentage_ = kUnknownSilence;
}

// The length tests run first and && stops at the first mismatch, so SameBytes gets one length that
// is valid for both buffers.
bool CUncompressedFingerprint::operator==(const CUncompressedFingerprint& other) const {
  return threeSecondLength_ == other.threeSecondLength_ &&
         sixSecondLength_ == other.sixSecondLength_ && duration_ == other.duration_ &&
         silencePercentage_ == other.silencePercentage_ &&
         SameBytes(threeSecondData_.get(), other.threeSecondData_.get(), threeSecondLength_) &&
         SameBytes(sixSecondData_.get(), other.sixSecondData_.get(), sixSecondLength_);
}

}  // namespace sonvik
