/*
 * Writes, reads and deletes a song as one metadata row plus a 3-second and a 6-second data row in
 * MySQL. The overloads that take a text id parse it and hand over to those that take a CSongID,
 * which check the connection and turn std::bad_alloc into kOtherError. Private steps build a
 * statement in the shared query_ and send it before the next one is built, since each build
 * replaces the last. Put and Remove run inside a transaction and commit only after their last
 * statement, while Get reads without one.
 */
#include "storage/database/song_fingerprint_database_proxy_imp.h"

#include <array>
#include <ctime>
#include <new>
#include <string>

#include "fingerprint/records/song_meta_data.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "runtime/log/log.h"
#include "storage/blocks/song_id.h"
#include "storage/database/song_row_values.h"
#include "storage/error_text.h"
#include "storage/matching/fingerprint_sub_sampler.h"

namespace sonvik {

namespace {

// GetErrorText passes this table on together with the code, so the position of a text matters. The
// null at index 6 holds a place: without it "duplicate fieldname" and the texts after it would
// each move down by one.
constexpr std::array<const char*, 11> kErrorTexts = {
    "function was successfull",
    "I/O error occurred",
    "not connected to the MySQL database",
    "connection to the MySQL database failed",
    "inserting the record into the MySQL database failed",
    "specified entry does not exist",
    nullptr,
    "duplicate fieldname",
    "duplicate keyname",
    "wrong field specified in query",
    "duplicate entry",
};

// A text argument of a log line; the client library takes null for its defaults.
const char* Printable(const char* text) {
  // A null pointer given to %s is undefined behaviour in printf-style formatting, so it is
  // replaced before it reaches the log.
  return text != nullptr ? text : "(null)";
}

// Takes the decimal text of an id, or says why not.
bool ParseSongID(const char* text, const char* operation, CSongID& id) {
  // The null test comes first, so FromString sees only a real text. `operation` is the public
  // method's name and serves only the log line.
  if (text != nullptr && id.FromString(text) == CSongID::kTextTaken) return true;
  LogError("CSongFingerprintDatabaseProxyImp::%s(): the song id is not a decimal number",
           operation);
  return false;
}

void LogOutOfMemory(const char* operation) {
  LogError("CSongFingerprintDatabaseProxyImp::%s(): out of memory", operation);
}

// The bytes of the first column of `row`; none for no row or an SQL NULL.
std::string FirstColumn(const SqlRow& row) {
  // A missing row and an SQL NULL both end up as an empty string; GetFingerprintData builds its
  // test for an absent song on that.
  return !row.empty() && row[0].has_value() ? *row[0] : std::string();
}

// The pointer goes into the string's own buffer, so it holds only while `column` lives unchanged.
const uint8_t* BytesOf(const std::string& column) {
  return reinterpret_cast<const uint8_t*>(column.data());
}

}  // namespace

CSongFingerprintDatabaseProxyImp::~CSongFingerprintDatabaseProxyImp() {
  Close();
}

uint32_t CSongFingerprintDatabaseProxyImp::Open(const char* databaseName, const char* databaseUser,
                                                const char* databasePassword,
                                                const char* databaseAddress) {
  // An open connection is given up before the new attempt, so when that attempt fails the proxy is
  // left without any connection, not with the old one. In the trace the line of Close comes before
  // the line of Open.
  if (connection_.IsOpen()) Close();
  LogTrace(
      "CSongFingerprintDatabaseProxyImp::Open(databaseName = %s, databaseUser = %s, "
      "databaseAddress = %s)",
      Printable(databaseName), Printable(databaseUser), Printable(databaseAddress));
  // Both failures return kConnectionFailed; only the log tells a missing client handle from a
  // refused connection.
  switch (connection_.Open(databaseName, databaseUser, databasePassword, databaseAddress)) {
    case ConnectionOpenResult::kOpened:
      return kSuccess;
    case ConnectionOpenResult::kNoHandle:
      LogError("CSongFingerprintDatabaseProxyImp::Open(): Initializing MySQL failed");
      return kConnectionFailed;
    case ConnectionOpenResult::kConnectFailed:
      break;
  }
  LogError("CSongFingerprintDatabaseProxyImp::Open(): Connecting to MySQL failed");
  return kConnectionFailed;
}

uint32_t CSongFingerprintDatabaseProxyImp::Close() {
  LogTrace("CSongFingerprintDatabaseProxyImp::Close()");
  connection_.Close();
  return kSuccess;
}

uint32_t CSongFingerprintDatabaseProxyImp::Put(const char* songID,
                                               const CUncompressedFingerprint& fingerprint,
                                               const CSongMetaData& metaData,
                                               int32_t subSampleRate) {
  CSongID id;
  if (!ParseSongID(songID, "Put", id)) return kInvalidSongID;
  // The call through the interface reaches the CSongID overload below, as this class is final. Get
  // and Remove name the class in the call instead, which gets them to theirs without virtual
  // dispatch.
  CSongFingerprintDatabaseProxy& proxy = *this;
  return proxy.Put(id, fingerprint, metaData, subSampleRate);
}

uint32_t CSongFingerprintDatabaseProxyImp::Put(const CSongID& songID,
                                               const CUncompressedFingerprint& fingerprint,
                                               const CSongMetaData& metaData,
                                               int32_t subSampleRate) {
  // Each half as a signed 32-bit number, as this line has always shown it.
  LogTrace("CSongFingerprintDatabaseProxyImp::Put( songID = %d,%d )",
           static_cast<int32_t>(songID.high), static_cast<int32_t>(songID.low));
  // Checked before any statement is built. Put logs this case, whereas Get and Remove return the
  // same code silently.
  if (!connection_.IsOpen()) {
    LogError("CSongFingerprintDatabaseProxyImp::Put(): Not connected to MySQL");
    return kNotConnected;
  }
  try {
    // The length comes from the 3-second stream alone; the 6-second stream has no part in it.
    const float songLength = SongLengthSeconds(fingerprint.GetThreeSecondLength());
    const std::string timeText = TimeEnteredText(std::time(nullptr));
    // Declared inside the try block, so on std::bad_alloc the transaction object is destroyed,
    // uncommitted, before the handler below runs.
    CDatabaseTransaction transaction(connection_);
    uint32_t result = MapServerError(transaction.Begin());
    if (result == kSuccess) {
      result = AddMetaData(songID, metaData.GetArtist(), metaData.GetTitle(), metaData.GetAlbum(),
                           metaData.GetSupplier(), timeText.c_str(), songLength);
    }
    // A failed Begin skips the INSERT and is reported here too, so this log line doesn't prove
    // that the metadata statement was sent.
    if (result != kSuccess) {
      LogError("CSongFingerprintDatabaseProxyImp::Put(): Adding MetaData failed [%s]",
               GetErrorText(result));
      return result;
    }
    result = AddFingerprintData(songID, fingerprint, subSampleRate);
    // Commit runs only when both data rows have gone through. Its own failure is logged as a
    // fingerprint data failure, and the caller gets its mapped code.
    if (result == kSuccess) result = MapServerError(transaction.Commit());
    if (result != kSuccess) {
      LogError("CSongFingerprintDatabaseProxyImp::Put(): Adding FingerprintData failed [%s]",
               GetErrorText(result));
      return result;
    }
    return kSuccess;
  } catch (const std::bad_alloc&) {
    LogOutOfMemory("Put");
    return kOtherError;
  }
}

uint32_t CSongFingerprintDatabaseProxyImp::Get(const char* songID,
                                               CUncompressedFingerprint& fingerprint,
                                               CSongMetaData& metaData) {
  CSongID id;
  if (!ParseSongID(songID, "Get", id)) return kInvalidSongID;
  return CSongFingerprintDatabaseProxyImp::Get(id, fingerprint, metaData);
}

uint32_t CSongFingerprintDatabaseProxyImp::Get(const CSongID& songID,
                                               CUncompressedFingerprint& fingerprint,
                                               CSongMetaData& metaData) {
  if (!connection_.IsOpen()) return kNotConnected;
  try {
    // Metadata is read first, and a song without a metadata row still counts as success here, so
    // the fingerprint read decides whether the song exists. With a metadata row but no data rows,
    // `metaData` is filled and the result is kEntryNotFound.
    if (const uint32_t result = GetMetaData(songID, metaData); result != kSuccess) return result;
    return GetFingerprintData(songID, fingerprint);
  } catch (const std::bad_alloc&) {
    LogOutOfMemory("Get");
    return kOtherError;
  }
}

uint32_t CSongFingerprintDatabaseProxyImp::Remove(const char* songID) {
  CSongID id;
  if (!ParseSongID(songID, "Remove", id)) return kInvalidSongID;
  return CSongFingerprintDatabaseProxyImp::Remove(id);
}

uint32_t CSongFingerprintDatabaseProxyImp::Remove(const CSongID& songID) {
  if (!connection_.IsOpen()) return kNotConnected;
  try {
    // Despite its name this step also deletes the metadata row, so one call removes the whole
    // song.
    return RemoveFingerprintData(songID);
  } catch (const std::bad_alloc&) {
    LogOutOfMemory("Remove");
    return kOtherError;
  }
}

const char* CSongFingerprintDatabaseProxyImp::GetErrorText(uint32_t code) {
  return ErrorTextOf(kErrorTexts, code);
}

uint32_t CSongFingerprintDatabaseProxyImp::AddMetaData(const CSongID& id, const char* artist,
                                                       const char* title, const char* album,
                                                       const char* supplier, const char* timeText,
                                                       float songLength) {
  // The statement keeps pointers to the four texts, so it is sent before this method returns and
  // the caller's strings can go.
  query_.InsertMetaData(&id, {artist, title, album, supplier}, timeText, songLength);
  return ExecuteQuery();
}

uint32_t CSongFingerprintDatabaseProxyImp::AddFingerprintData(
    const CSongID& id, const CUncompressedFingerprint& fingerprint, int32_t subSampleRate) {
  // The rate is checked only here, after Put has sent the metadata INSERT. With a rate of 2, Put
  // therefore returns kInvalidSubSampleRate after that INSERT, without reaching Commit.
  if (!IsValidSubSampleRate(subSampleRate)) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::AddFingerprintData() failed because of invalid "
        "subSampleRate");
    return kInvalidSubSampleRate;
  }
  // At rate 4 the sub-sampled columns point into this object, so it has to live until both INSERTs
  // below have been executed.
  CFingerprintSubSampler subSampler;
  SongDataColumns columns;
  // Thrown so that the handler in Put reports it like every other lack of memory, as kOtherError.
  if (!MakeSongDataColumns(fingerprint, subSampleRate, subSampler, columns)) throw std::bad_alloc();
  const std::string idText = id.ToString();
  query_.InsertFingerprintData(SongTable::kThreeSeconds, id, columns.threeSecondSubSampled,
                               columns.threeSecondRaw, subSampleRate);
  if (const uint32_t result = ExecuteQuery(); result != kSuccess) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::AddFingerprintData( %s ): adding 3 seconds "
        "fingerprintdata failed [%s]",
        idText.c_str(), GetErrorText(result));
    return result;
  }
  // Both rows use the columns prepared above; only the statement is rebuilt. If this INSERT fails,
  // the 3-second row has already been sent, and leaving Commit out is what Put does about it.
  query_.InsertFingerprintData(SongTable::kSixSeconds, id, columns.sixSecondSubSampled,
                               columns.sixSecondRaw, subSampleRate);
  if (const uint32_t result = ExecuteQuery(); result != kSuccess) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::AddFingerprintData( %s ): adding 6 seconds "
        "fingerprintdata failed [%s]",
        idText.c_str(), GetErrorText(result));
    return result;
  }
  return kSuccess;
}

uint32_t CSongFingerprintDatabaseProxyImp::GetMetaData(const CSongID& id, CSongMetaData& metaData) {
  const std::string idText = id.ToString();
  LogTrace("CSongFingerprintDatabaseProxyImp::GetMetaData( songID = %s )", idText.c_str());
  // The SELECT names artist, title, album and supplier in this order, and the indices 0 to 3 below
  // depend on it.
  query_.SelectMetaData(id);
  SqlRow row;
  if (const uint32_t result = SelectQuery(row); result != kSuccess) {
    LogError("CSongFingerprintDatabaseProxyImp::GetMetaData( %s ): getting metadata failed [%s]",
             idText.c_str(), GetErrorText(result));
    return result;
  }
  if (row.size() < 4) return kSuccess;  // no such song: the record keeps what it held
  // An SQL NULL is passed on as a null pointer and an empty text as "", so the setters can tell
  // the two apart. The pointers lead into `row`, which outlives the four calls.
  const auto text = [&row](size_t column) {
    return row[column].has_value() ? row[column]->c_str() : nullptr;
  };
  metaData.SetArtist(text(0));
  metaData.SetTitle(text(1));
  metaData.SetAlbum(text(2));
  metaData.SetSupplier(text(3));
  return kSuccess;
}

uint32_t CSongFingerprintDatabaseProxyImp::GetFingerprintData(
    const CSongID& id, CUncompressedFingerprint& fingerprint) {
  const std::string idText = id.ToString();
  LogTrace("CSongFingerprintDatabaseProxyImp::GetFingerprintData( songID = %s )", idText.c_str());
  // Cleared before the first query, so a failed 3-second read leaves the caller with an empty
  // record and not with the previous song.
  fingerprint.Clear();
  SqlRow row;
  query_.SelectFingerprintData(SongTable::kThreeSeconds, id);
  if (const uint32_t result = SelectQuery(row); result != kSuccess) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::GetFingerprintData( %s ): retrieving 3 seconds "
        "fingerprintdata failed [%s]",
        idText.c_str(), GetErrorText(result));
    return result;
  }
  const std::string threeSecond = FirstColumn(row);
  // Stored before the 6-second query runs: if that one fails, the caller gets the error code along
  // with a record made from the 3-second stream alone.
  fingerprint = CUncompressedFingerprint(BytesOf(threeSecond),
                                         static_cast<uint32_t>(threeSecond.size()), nullptr, 0);
  query_.SelectFingerprintData(SongTable::kSixSeconds, id);
  if (const uint32_t result = SelectQuery(row); result != kSuccess) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::GetFingerprintData( %s ): retrieving 6 seconds "
        "fingerprintdata failed [%s]",
        idText.c_str(), GetErrorText(result));
    return result;
  }
  const std::string sixSecond = FirstColumn(row);
  // Built anew from both streams, which is why `threeSecond` is kept in a string of its own while
  // `row` is used for the second SELECT.
  fingerprint =
      CUncompressedFingerprint(BytesOf(threeSecond), static_cast<uint32_t>(threeSecond.size()),
                               BytesOf(sixSecond), static_cast<uint32_t>(sixSecond.size()));
  // Only when both streams are empty is the song taken as absent; one stream is enough for
  // success. Rows that exist but hold two empty raw streams give kEntryNotFound as well.
  if (threeSecond.empty() && sixSecond.empty()) {
    LogError("%s", GetErrorText(kEntryNotFound));
    return kEntryNotFound;
  }
  return kSuccess;
}

// Deletes from all three tables in one transaction: 6-second rows, 3-second rows, then metadata.
// The first failure returns at once without Commit. How many rows a DELETE matched is not looked
// at, so an unknown id is not reported as kEntryNotFound.
uint32_t CSongFingerprintDatabaseProxyImp::RemoveFingerprintData(const CSongID& id) {
  const std::string idText = id.ToString();
  LogTrace("CSongFingerprintDatabaseProxyImp::RemoveFingerprintData( %s )", idText.c_str());
  CDatabaseTransaction transaction(connection_);
  uint32_t result = MapServerError(transaction.Begin());
  if (result == kSuccess) {
    query_.DeleteSongRows(SongTable::kSixSeconds, id);
    result = ExecuteQuery();
  }
  // Covers a failed Begin as well, in which case no DELETE was sent.
  if (result != kSuccess) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::RemoveFingerprintData( %s ): removing 6 seconds "
        "fingerprintdata failed [%s]",
        idText.c_str(), GetErrorText(result));
    return result;
  }
  query_.DeleteSongRows(SongTable::kThreeSeconds, id);
  if (result = ExecuteQuery(); result != kSuccess) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::RemoveFingerprintData( %s ): removing 3 seconds "
        "fingerprintdata failed [%s]",
        idText.c_str(), GetErrorText(result));
    return result;
  }
  query_.DeleteSongRows(SongTable::kMetaData, id);
  result = ExecuteQuery();
  // A failed Commit is reported below as a failure to remove metadata, although all three DELETE
  // statements had succeeded.
  if (result == kSuccess) result = MapServerError(transaction.Commit());
  if (result != kSuccess) {
    LogError(
        "CSongFingerprintDatabaseProxyImp::RemoveFingerprintData( %s ): removing metadata failed "
        "[%s]",
        idText.c_str(), GetErrorText(result));
    return result;
  }
  return kSuccess;
}

uint32_t CSongFingerprintDatabaseProxyImp::ExecuteQuery() {
  return MapServerError(connection_.Execute(query_.Text(), query_.Parameters()));
}

uint32_t CSongFingerprintDatabaseProxyImp::SelectQuery(SqlRow& row) {
  // No parameters are passed, because the SELECT statements carry the song id as a literal and
  // have no "?" marks.
  return MapServerError(connection_.SelectFirstRow(query_.Text(), row));
}

uint32_t CSongFingerprintDatabaseProxyImp::MapServerError(unsigned int error) {
  // The initializer is positional, so the order of these codes has to follow the fields of
  // ServerErrorCodes.
  static constexpr ServerErrorCodes kCodes = {
      kSuccess, kDuplicateFieldName, kDuplicateKeyName, kDuplicateEntry, kWrongField, kOtherError};
  // The qualification is needed: inside the class the plain name finds this one-argument member
  // and hides the namespace function.
  return sonvik::MapServerError(error, kCodes);
}

}  // namespace sonvik
