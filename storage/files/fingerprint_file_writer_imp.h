#pragma once

#include <cstdint>

#include "storage/files/fingerprint_file_writer.h"

namespace sonvik {

class CDateTime;

/// The writer of CFingerprintFileWriter: each Write builds a chain of a forwarding stage, a
/// `.fp` recorder whose fixed file name is the temporary file beside the target, and a stage that
/// drops the file name, pushes the blocks through it, tears it down and puts the file in place.
class CFingerprintFileWriterImp : public CFingerprintFileWriter {
 public:
  CFingerprintFileWriterImp() = default;
  ~CFingerprintFileWriterImp() override = default;

  uint32_t Write(const uint32_t* subFingerprints, uint32_t byteCount, int32_t blockLength,
                 const char* fileName, const TimeStamp* startTime, const char* streamText) override;
  uint32_t Write(const uint32_t* subFingerprints, uint32_t byteCount, int32_t blockLength,
                 const char* fileName, const char* streamText) override;
  const char* GetErrorText(uint32_t code) override;

 private:
  static uint32_t WriteFrom(const uint32_t* subFingerprints, uint32_t byteCount,
                            int32_t blockLength, const char* fileName, const CDateTime& startTime,
                            const char* streamText);
};

}  // namespace sonvik
