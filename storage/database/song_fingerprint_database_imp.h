#pragma once

#include <cstdint>

#include "storage/database/database_connection.h"
#include "storage/database/song_fingerprint_database.h"
#include "storage/database/song_statement_builder.h"

namespace sonvik {

/// The song store of CSongFingerprintDatabase. It owns its connection; destroying a connected
/// store closes it.
class CSongFingerprintDatabaseImp final : public CSongFingerprintDatabase {
 public:
  CSongFingerprintDatabaseImp() = default;
  CSongFingerprintDatabaseImp(const CSongFingerprintDatabaseImp&) = delete;
  CSongFingerprintDatabaseImp& operator=(const CSongFingerprintDatabaseImp&) = delete;
  ~CSongFingerprintDatabaseImp() override = default;

  uint32_t Open(const char* databaseName, const char* databaseUser, const char* databasePassword,
                const char* databaseAddress) override;
  uint32_t Close() override;
  uint32_t Put(CSongID& songID, const CCompressedFingerprint& fingerprint, const char* artist,
               const char* title, const char* album, const char* supplier, bool autoId,
               int32_t subSampleRate) override;
  uint32_t Put(CSongID& songID, const CUncompressedFingerprint& fingerprint, const char* artist,
               const char* title, const char* album, const char* supplier, bool autoId,
               int32_t subSampleRate) override;
  const char* GetErrorText(uint32_t code) override;

 private:
  /// The meta row; with `autoId` the id is left to the database and `id` receives it.
  uint32_t AddMetaData(CSongID& id, const char* artist, const char* title, const char* album,
                       const char* supplier, const char* timeText, float songLength, bool autoId);
  /// The 3-second row, then the 6-second row.
  uint32_t AddFingerprintData(const CSongID& id, const CUncompressedFingerprint& fingerprint,
                              int32_t subSampleRate);
  /// Sends the statement last built and maps a failure to this store's code.
  uint32_t ExecuteQuery();
  static uint32_t MapServerError(unsigned int error);

  CDatabaseConnection connection_;
  CSongStatementBuilder query_;
};

}  // namespace sonvik
