#pragma once

#include <cstdint>
#include <memory>

#include "storage/database/song_fingerprint_database_generator.h"

namespace sonvik {

class CFingerprintGeneratorImp;
class CSongFingerprintDatabaseImp;

/// The facade of CSongFingerprintDatabaseGenerator. It owns a fingerprint-only generator (both
/// sub-fingerprint streams, no chroma) and a song store; the store is connected only within
/// FinishAndStore (and after a failed write, until the next one or destruction).
class CSongFingerprintDatabaseGeneratorImp final : public CSongFingerprintDatabaseGenerator {
 public:
  /// Makes both members. Throws std::bad_alloc when memory runs out.
  CSongFingerprintDatabaseGeneratorImp();
  CSongFingerprintDatabaseGeneratorImp(const CSongFingerprintDatabaseGeneratorImp&) = delete;
  CSongFingerprintDatabaseGeneratorImp& operator=(const CSongFingerprintDatabaseGeneratorImp&) =
      delete;
  /// Destroys the generator, then the store (which closes an open connection).
  ~CSongFingerprintDatabaseGeneratorImp() override;

  uint32_t Start() override;
  uint32_t FinishAndStore(const char* databaseName, const char* databaseUser,
                          const char* databasePassword, const char* databaseAddress,
                          CSongID& songID, const char* artist, const char* title, const char* album,
                          const char* supplier, bool autoId, int32_t* silencePercentage,
                          int32_t subSampleRate) override;
  uint32_t Write(const void* pcm, uint32_t frames, uint32_t sampleRate, uint32_t bitsPerSample,
                 uint32_t channels, uint32_t format) override;
  const char* GetErrorText(uint32_t code) override;

 private:
  static uint32_t MapGeneratorResult(int32_t code);
  static uint32_t MapDatabaseResult(uint32_t code);

  std::unique_ptr<CFingerprintGeneratorImp> generator_;
  std::unique_ptr<CSongFingerprintDatabaseImp> database_;
};

}  // namespace sonvik
