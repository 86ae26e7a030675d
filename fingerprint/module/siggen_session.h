#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fingerprint/fingerprint_generator.h"
#include "fingerprint/records/chroma_data.h"
#include "fingerprint/records/compressed_fingerprint.h"

namespace sonvik {

class Workorder;

/// What a siggen call reports: the host result code and the generator code behind it.
struct SiggenOutcome {
  uint32_t code = 0;
  uint32_t subcode = 0;
};

/// The outputs a siggen session makes, from the options text of its creation.
struct SiggenOutputs {
  bool fingerprint = false;
  bool chroma = false;

  /// "fp" anywhere in `options` asks for the fingerprint, "ch" for the chroma (case-sensitive);
  /// null, or neither, asks for both.
  static SiggenOutputs FromOptions(const char* options);
};

/// The PCM format a host announces at creation; the generator checks it on the first Write.
struct SiggenAudioFormat {
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bitsPerSample = 0;
};

/// One request of a host: owns a generator, feeds it PCM, finishes it, keeps its results and
/// turns them once into the XML result document. Behind the siggen functions of the module.
///
/// Each operation returns host result codes (sonvik/module.h). A session is used by one thread at
/// a time; sessions share nothing. Operations other than the constructor throw nothing but
/// std::bad_alloc, which leaves the session usable.
class CSiggenSession {
 public:
  /// Makes the generator. Throws std::bad_alloc when it cannot be made.
  CSiggenSession(const SiggenAudioFormat& format, SiggenOutputs outputs);
  ~CSiggenSession();
  CSiggenSession(const CSiggenSession&) = delete;
  CSiggenSession& operator=(const CSiggenSession&) = delete;

  /// Starts the generator; the session is usable only when this gives SiggenOk.
  SiggenOutcome Start();

  /// Feeds the whole frames of `byteCount` bytes; the bytes of a partial frame are dropped.
  SiggenOutcome Write(const uint8_t* pcm, uint32_t byteCount);

  /// Ends the stream: compresses the fingerprint and builds the chroma data that were asked for.
  /// SiggenFinished, or the code of the chroma step when that fails; a shortage of memory in the
  /// fingerprint step is reported even when the chroma step succeeds.
  SiggenOutcome Finish();

  /// Builds the document once (BuildResult) and stores its size, NUL included, in `size`.
  uint32_t GetResultSize(uint32_t* size);
  /// Builds the document once and copies it, NUL included, into `buffer` of `bufferSize` bytes;
  /// SiggenBadArgument, copying nothing, when the buffer is null or too small.
  uint32_t GetResult(char* buffer, uint32_t bufferSize);

  /// The work order whose id the document carries; not owned, may be null. The host keeps it alive
  /// until the document is built or the session destroyed.
  void SetWorkorder(const Workorder* order) { workorder_ = order; }

 private:
  struct GeneratorDeleter {
    void operator()(CFingerprintGenerator* generator) const;
  };

  /// Builds the document unless it exists: SiggenOk, SiggenNoResult when an output that was asked
  /// for has no data, or SiggenNoMemory (nothing kept, so a later call tries again).
  uint32_t BuildResult();
  bool WriteXml(uint32_t fingerprintDurationMs, uint32_t chromaDurationMs, const char* id);
  void ClearResult();
  /// Adds the milliseconds since the tick `since` to the compute time.
  void AddComputeTime(uint32_t since);

  std::unique_ptr<CFingerprintGenerator, GeneratorDeleter> generator_;
  CCompressedFingerprint fingerprint_;  // its data is borrowed from the generator
  std::string xml_;                     // the document without its NUL; empty until built
  bool built_ = false;
  SiggenAudioFormat format_;
  const Workorder* workorder_ = nullptr;
  uint32_t createTick_ = 0;
  uint32_t computeTime_ = 0;  // ms inside generator calls
  uint32_t totalTime_ = 0;    // ms from creation to the end of the first finishing step
  SiggenOutputs outputs_;
  CChromaData chroma_;  // owns its blob; the rest is borrowed from the generator
};

}  // namespace sonvik
