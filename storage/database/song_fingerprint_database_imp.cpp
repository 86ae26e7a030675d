/*
 * Stores a song as one meta row and two stream rows, all in one transaction on the store's own
 * connection. The Put for compressed records decodes and hands over to the other Put, which runs
 * AddMetaData, then AddFingerprintData, then commits. The meta row has to go first, because with
 * autoId its insert yields the id that the stream rows carry. The steps share query_: each builds
 * its statement there and sends it with ExecuteQuery before the next one is built.
 */
#include "storage/database/song_fingerprint_database_imp.h"

#include <array>
#include <ctime>
#include <new>
#include <string>

#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "runtime/log/log.h"
#include "storage/blocks/song_id.h"
#include "storage/database/song_row_values.h"
#include "storage/error_text.h"
#include "storage/matching/fingerprint_sub_sampler.h"
#include "storage/matching/song_fingerprint_util.h"

namespace sonvik {

namespace {

constexpr std::string_view kSetCharacterSet = "SET NAMES 'utf8'";

// Indexed by code; the null entry keeps the place of 4, which no constant uses.
// kUnexpectedDecoderResult, 10, lies just past the end.
constexpr std::array<const char*, 10> kErrorTexts = {
    "function was successfull",
    "not connected to the MySQL database",
    "connection to the MySQL database failed",
    "inserting the record into the MySQL database failed",
    nullptr,
    "duplicate fieldname in query",
    "duplicate keyname in query",
    "duplicate entry in query",
    "wrong field specified in query",
    "decompression of fingerprint data failed",
};

}  // namespace

uint32_t CSongFingerprintDatabaseImp::Open(const char* databaseName, const char* databaseUser,
                                           const char* databasePassword,
                                           const char* databaseAddress) {
  if (connection_.Open(databaseName, databaseUser, databasePassword, databaseAddress) !=
      ConnectionOpenResult::kOpened) {
    return kConnectionFailed;
  }
  // A server that does not know the character set keeps its own; the texts go in as bytes.
  connection_.Execute(kSetCharacterSet);
  return kSuccess;
}

uint32_t CSongFingerprintDatabaseImp::Close() {
  connection_.Close();
  return kSuccess;
}

uint32_t CSongFingerprintDatabaseImp::Put(CSongID& songID,
                                          const CCompressedFingerprint& fingerprint,
                                          const char* artist, const char* title, const char* album,
                                          const char* supplier, bool autoId,
                                          int32_t subSampleRate) {
  CUncompressedFingerprint decoded;
  uint32_t decoding = 0;
  // Decoding can run out of memory, and callers are promised codes, not exceptions.
  try {
    decoding = CSongFingerprintUtil::ConvertToUncompressedFingerprint(fingerprint, decoded);
  } catch (const std::bad_alloc&) {
    return kInsertFailed;
  }
  // The connection is checked only in the other Put, so a record that does not decode is reported
  // as such even when the store is not connected.
  if (decoding == CSongFingerprintUtil::kBadCompressedData) return kDecompressionFailed;
  if (decoding != CSongFingerprintUtil::kSuccess) {
    LogWarning("Unexpected return value from ConvertToUncompressedFingerprint %d",
               static_cast<int>(decoding));
    return kUnexpectedDecoderResult;
  }
  // The type of `decoded` selects the other overload, so this does not call itself. `songID` goes
  // on by reference and receives a chosen id there.
  CSongFingerprintDatabase& store = *this;
  return store.Put(songID, decoded, artist, title, album, supplier, autoId, subSampleRate);
}

uint32_t CSongFingerprintDatabaseImp::Put(CSongID& songID,
                                          const CUncompressedFingerprint& fingerprint,
                                          const char* artist, const char* title, const char* album,
                                          const char* supplier, bool autoId,
                                          int32_t subSampleRate) {
  if (!connection_.IsOpen()) return kNotConnected;
  try {
    const float songLength = SongLengthSeconds(fingerprint.GetThreeSecondLength());
    const std::string timeText = TimeEnteredText(std::time(nullptr));
    // A copy takes the chosen id, because AddMetaData sets it while the stream rows and the commit
    // can still fail, and the caller's id must then be unchanged.
    CSongID workingID = songID;
    // Declared inside the try block, so that a bad_alloc in a later step destroys it, and so rolls
    // back, before the handler returns.
    CDatabaseTransaction transaction(connection_);
    uint32_t result = MapServerError(transaction.Begin());
    if (result == kSuccess) {
      result = AddMetaData(workingID, artist, title, album, supplier, timeText.c_str(), songLength,
                           autoId);
    }
    if (result == kSuccess) result = AddFingerprintData(workingID, fingerprint, subSampleRate);
    // The commit's own result counts too: a song is reported as stored only once the server has
    // accepted the commit.
    if (result == kSuccess) result = MapServerError(transaction.Commit());
    if (result != kSuccess) return result;  // the transaction rolls back
    if (autoId) songID = workingID;
    return kSuccess;
  } catch (const std::bad_alloc&) {
    return kInsertFailed;
  }
}

const char* CSongFingerprintDatabaseImp::GetErrorText(uint32_t code) {
  return ErrorTextOf(kErrorTexts, code);
}

uint32_t CSongFingerprintDatabaseImp::AddMetaData(CSongID& id, const char* artist,
                                                  const char* title, const char* album,
                                                  const char* supplier, const char* timeText,
                                                  float songLength, bool autoId) {
  // A null id leaves the choice of the id to the database.
  query_.InsertMetaData(autoId ? nullptr : &id, {artist, title, album, supplier}, timeText,
                        songLength);
  const uint32_t result = ExecuteQuery();
  if (result == kSuccess && autoId) {
    // Read before another statement uses the connection, since the value belongs to the latest
    // insert. The 64 bits are split into a low and a high half: 4294967298, which is 2^32 + 2,
    // gives Set(2, 1).
    const uint64_t chosen = connection_.LastInsertId();
    id.Set(static_cast<uint32_t>(chosen), static_cast<uint32_t>(chosen >> 32));
  }
  return result;
}

uint32_t CSongFingerprintDatabaseImp::AddFingerprintData(
    const CSongID& id, const CUncompressedFingerprint& fingerprint, int32_t subSampleRate) {
  // The meta row has already been inserted when the rate is checked. A rate of 2, for instance,
  // leaves no row only because the caller does not commit after a failure.
  if (!IsValidSubSampleRate(subSampleRate)) return kInsertFailed;
  CFingerprintSubSampler subSampler;
  SongDataColumns columns;
  if (!MakeSongDataColumns(fingerprint, subSampleRate, subSampler, columns)) return kInsertFailed;
  query_.InsertFingerprintData(SongTable::kThreeSeconds, id, columns.threeSecondSubSampled,
                               columns.threeSecondRaw, subSampleRate);
  // Stops before the 6-second row; the rows sent so far go with the caller's rollback.
  if (const uint32_t result = ExecuteQuery(); result != kSuccess) return result;
  query_.InsertFingerprintData(SongTable::kSixSeconds, id, columns.sixSecondSubSampled,
                               columns.sixSecondRaw, subSampleRate);
  return ExecuteQuery();
}

uint32_t CSongFingerprintDatabaseImp::ExecuteQuery() {
  return MapServerError(connection_.Execute(query_.Text(), query_.Parameters()));
}

// The codes are matched by position, so their order must stay that of the fields of
// ServerErrorCodes. Server error 1062 gives kDuplicateEntry, and an error without a code of its
// own gives kInsertFailed. The call needs its namespace qualifier, because this member hides the
// free function of the same name.
uint32_t CSongFingerprintDatabaseImp::MapServerError(unsigned int error) {
  static constexpr ServerErrorCodes kCodes = {kSuccess,          kDuplicateFieldName,
                                              kDuplicateKeyName, kDuplicateEntry,
                                              kWrongField,       kInsertFailed};
  return sonvik::MapServerError(error, kCodes);
}

}  // namespace sonvik
