#pragma once

#include <cstdint>

class TimeStamp;

namespace sonvik {

// Result codes of CFingerprintFileWriter::Write; GetErrorText gives a text for each.
inline constexpr uint32_t kFileWriterOk = 0;
inline constexpr uint32_t kFileWriterIoError = 1;

/// Writes an array of raw sub-fingerprints into one `.fp` file in a single call. Made by
/// CreateFingerprintFileWriter and freed by DestroyFingerprintFileWriter
/// (fingerprint_file_writer_factory.h). The writer keeps no state; one object is used by one
/// thread at a time.
class CFingerprintFileWriter {
 public:
  virtual ~CFingerprintFileWriter() = default;

  /// Cuts the `byteCount` / 4 sub-fingerprints at `subFingerprints` into blocks of 256 (the words
  /// after the last whole block are dropped) and records them into the file `fileName`, used as
  /// given and replaced when it exists. `blockLength` 3 selects the 3-second stream's timing, any
  /// other value the 6-second stream's (header block length 6). Every block carries the stream id
  /// `streamText`, the time stamp `startTime` plus the first sub-fingerprint's time, and the span
  /// of 256 sub-fingerprints; the file is dated from it. Less than one block writes no file.
  ///
  /// kFileWriterIoError when the file cannot be created (no file is left behind) or written,
  /// flushed or closed; else kFileWriterOk. Every pointer must be valid; `startTime` is read
  /// through its getters during the call.
  virtual uint32_t Write(const uint32_t* subFingerprints, uint32_t byteCount, int32_t blockLength,
                         const char* fileName, const TimeStamp* startTime,
                         const char* streamText) = 0;
  /// The same with the start time 0001-01-01 00:00:00.0.
  virtual uint32_t Write(const uint32_t* subFingerprints, uint32_t byteCount, int32_t blockLength,
                         const char* fileName, const char* streamText) = 0;

  /// A static text for `code`; "an undefined error occurred" for any other value.
  virtual const char* GetErrorText(uint32_t code) = 0;
};

}  // namespace sonvik
