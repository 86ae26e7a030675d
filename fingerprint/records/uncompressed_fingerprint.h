#pragma once

#include <cstdint>
#include <memory>

namespace sonvik {

/// The two raw sub-fingerprint streams of one piece of audio: the 3-second stream (frame 2048,
/// hop 64) and the 6-second stream (frame 4096, hop 128), each a run of little-endian u32
/// sub-fingerprints, with the duration and the share of silent frames.
///
/// The record owns both buffers and copies deeply. A buffer is null only together with length 0.
/// Copies and constructions that allocate throw std::bad_alloc when memory runs out, leaving the
/// target unchanged. A record serves one thread at a time.
class CUncompressedFingerprint {
 public:
  static constexpr int32_t kUnknownSilence = -1;

  /// Null buffers, zero lengths, duration 0, silence percentage -1.
  CUncompressedFingerprint() = default;

  /// Copies each stream whose length is not 0 (lengths in bytes; a non-zero length requires a
  /// non-null source). Duration 0, silence percentage -1.
  CUncompressedFingerprint(const uint8_t* threeSecond, uint32_t threeSecondLength,
                           const uint8_t* sixSecond, uint32_t sixSecondLength);

  CUncompressedFingerprint(const CUncompressedFingerprint& other);
  CUncompressedFingerprint& operator=(const CUncompressedFingerprint& other);
  /// Moving hands the buffers over and leaves `other` cleared.
  CUncompressedFingerprint(CUncompressedFingerprint&& other) noexcept;
  CUncompressedFingerprint& operator=(CUncompressedFingerprint&& other) noexcept;
  ~CUncompressedFingerprint();

  /// Frees both buffers; lengths and duration become 0, the silence percentage -1.
  void Clear();

  /// Equal when both lengths, the duration (exactly), the silence percentage and all bytes of both
  /// streams are equal.
  bool operator==(const CUncompressedFingerprint& other) const;

  /// The streams' bytes (null when empty) stay valid until the record is changed or destroyed.
  const uint8_t* GetThreeSecondData() const { return threeSecondData_.get(); }
  uint32_t GetThreeSecondLength() const { return threeSecondLength_; }
  const uint8_t* GetSixSecondData() const { return sixSecondData_.get(); }
  uint32_t GetSixSecondLength() const { return sixSecondLength_; }

  float GetDuration() const { return duration_; }
  void SetDuration(float seconds) { duration_ = seconds; }
  int32_t GetSilencePercentage() const { return silencePercentage_; }
  void SetSilencePercentage(int32_t percentage) { silencePercentage_ = percentage; }

 private:
  std::unique_ptr<uint8_t[]> threeSecondData_;
  uint32_t threeSecondLength_ = 0;
  std::unique_ptr<uint8_t[]> sixSecondData_;
  uint32_t sixSecondLength_ = 0;
  float duration_ = 0.0f;
  int32_t silencePercentage_ = kUnknownSilence;
};

}  // namespace sonvik
