#pragma once

#include <cstdint>
#include <vector>

#include "storage/matching/database_fingerprint.h"
#include "storage/matching/fingerprint_converter.h"

namespace sonvik {

/// The converter of CFingerprintConverter: owns the four streams of its last conversion, which
/// the CDatabaseFingerprint it hands out points into.
class CFingerprintConverterImp : public CFingerprintConverter {
 public:
  CFingerprintConverterImp() = default;
  CFingerprintConverterImp(const CFingerprintConverterImp&) = delete;
  CFingerprintConverterImp& operator=(const CFingerprintConverterImp&) = delete;
  ~CFingerprintConverterImp() override = default;

  uint32_t Convert(const CCompressedFingerprint& record, uint32_t subSampleRate,
                   CDatabaseFingerprint& out) override;
  const char* GetErrorText(uint32_t code) override;

 private:
  /// Decodes both streams of `record`; false (with the console line for a bad first stream) when
  /// the record is refused.
  bool Decompress(const CCompressedFingerprint& record, std::vector<uint32_t>& threeSecond,
                  std::vector<uint32_t>& sixSecond);
  /// Frees the four streams and empties the held record.
  void Release();

  CDatabaseFingerprint held_;
  std::vector<uint32_t> threeSecondRaw_;
  std::vector<uint32_t> threeSecondSubSampled_;
  std::vector<uint32_t> sixSecondRaw_;
  std::vector<uint32_t> sixSecondSubSampled_;
};

}  // namespace sonvik
