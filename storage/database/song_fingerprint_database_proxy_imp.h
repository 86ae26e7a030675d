#pragma once

#include <cstdint>

#include "storage/database/database_connection.h"
#include "storage/database/song_fingerprint_database_proxy.h"
#include "storage/database/song_statement_builder.h"

namespace sonvik {

/// The song proxy of CSongFingerprintDatabaseProxy. It owns its connection; its destructor
/// closes it, with the trace line of Close.
class CSongFingerprintDatabaseProxyImp final : public CSongFingerprintDatabaseProxy {
 public:
  CSongFingerprintDatabaseProxyImp() = default;
  CSongFingerprintDatabaseProxyImp(const CSongFingerprintDatabaseProxyImp&) = delete;
  CSongFingerprintDatabaseProxyImp& operator=(const CSongFingerprintDatabaseProxyImp&) = delete;

  uint32_t Open(const char* databaseName, const char* databaseUser, const char* databasePassword,
                const char* databaseAddress) override;
  uint32_t Close() override;
  uint32_t Put(const char* songID, const CUncompressedFingerprint& fingerprint,
               const CSongMetaData& metaData, int32_t subSampleRate) override;
  uint32_t Put(const CSongID& songID, const CUncompressedFingerprint& fingerprint,
               const CSongMetaData& metaData, int32_t subSampleRate) override;
  uint32_t Get(const char* songID, CUncompressedFingerprint& fingerprint,
               CSongMetaData& metaData) override;
  uint32_t Get(const CSongID& songID, CUncompressedFingerprint& fingerprint,
               CSongMetaData& metaData) override;
  uint32_t Remove(const char* songID) override;
  uint32_t Remove(const CSongID& songID) override;
  const char* GetErrorText(uint32_t code) override;

  virtual ~CSongFingerprintDatabaseProxyImp();

 private:
  uint32_t AddMetaData(const CSongID& id, const char* artist, const char* title, const char* album,
                       const char* supplier, const char* timeText, float songLength);
  uint32_t AddFingerprintData(const CSongID& id, const CUncompressedFingerprint& fingerprint,
                              int32_t subSampleRate);
  uint32_t GetMetaData(const CSongID& id, CSongMetaData& metaData);
  uint32_t GetFingerprintData(const CSongID& id, CUncompressedFingerprint& fingerprint);
  uint32_t RemoveFingerprintData(const CSongID& id);
  /// Sends the statement last built and maps a failure to this proxy's code.
  uint32_t ExecuteQuery();
  /// Sends the SELECT last built and keeps its first row (empty without one).
  uint32_t SelectQuery(SqlRow& row);
  static uint32_t MapServerError(unsigned int error);

  CDatabaseConnection connection_;
  CSongStatementBuilder query_;
};

}  // namespace sonvik
