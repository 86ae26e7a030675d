#pragma once

#include <cstdint>

namespace sonvik {

struct CSongID;
class CSongMetaData;
class CUncompressedFingerprint;

/// Writes, reads and removes songs in the song fingerprint database (storage/database/schema.sql).
/// A song is addressed by its CSongID or by the id's decimal text. Made by
/// CreateSongFingerprintDatabaseProxy and freed by DestroySongFingerprintDatabaseProxy, the only
/// way to destroy it: the interface has no public destructor.
///
/// Every operation writes a trace line, and every failure an error line (but Get and Remove while
/// not connected), through the log functions; no line carries the password. Put and Remove each
/// run in one transaction, so a failure leaves the song as it was: wholly stored, or not at all.
/// Codes are returned, never thrown; they differ from those of CSongFingerprintDatabase.
///
/// A proxy serves one thread at a time; every log call takes the logging lock.
class CSongFingerprintDatabaseProxy {
 public:
  static constexpr uint32_t kSuccess = 0;
  /// Not returned by any operation; kept for the text table.
  static constexpr uint32_t kInputOutputError = 1;
  static constexpr uint32_t kNotConnected = 2;
  static constexpr uint32_t kConnectionFailed = 3;
  /// The sub-sample rate is neither 1 nor 4.
  static constexpr uint32_t kInvalidSubSampleRate = 4;
  /// Get found neither fingerprint stream of the song.
  static constexpr uint32_t kEntryNotFound = 5;
  /// An operation by text was given a text that is no song id; nothing was sent. It has no text
  /// of its own.
  static constexpr uint32_t kInvalidSongID = 6;
  static constexpr uint32_t kDuplicateFieldName = 7;  ///< server error 1060
  static constexpr uint32_t kDuplicateKeyName = 8;    ///< server error 1061
  static constexpr uint32_t kWrongField = 9;          ///< server error 1063
  static constexpr uint32_t kDuplicateEntry = 10;     ///< server error 1062: the song is stored
  /// Any other server or client error (a lost connection among them), or memory ran out. It has
  /// no text of its own.
  static constexpr uint32_t kOtherError = 11;

  /// Connects to the database `databaseName` on the server `databaseAddress` as `databaseUser`,
  /// closing an open connection first. The port is the client library's default: 3306, unless the
  /// environment variable MYSQL_TCP_PORT names another (read once per process, before the first
  /// connection); "localhost" uses the server's socket file. kSuccess, or kConnectionFailed with
  /// the proxy not connected. A proxy whose connection the server dropped stays connected: its
  /// operations fail with kOtherError until the next Open.
  virtual uint32_t Open(const char* databaseName, const char* databaseUser,
                        const char* databasePassword, const char* databaseAddress) = 0;

  /// Closes the connection, if any. Always kSuccess.
  virtual uint32_t Close() = 0;

  /// Put by CSongID, for the id's decimal text (digits only, at most 18446744073709551615;
  /// leading zeros are taken). kInvalidSongID for any other text, a null one among them.
  virtual uint32_t Put(const char* songID, const CUncompressedFingerprint& fingerprint,
                       const CSongMetaData& metaData, int32_t subSampleRate) = 0;

  /// Writes the song `songID`: its meta row with the four texts of `metaData` (a null text is
  /// written as an empty one), the local time now and the length of the 3-second stream, then
  /// the 3-second and the 6-second row, each with its stream sub-sampled at `subSampleRate`
  /// (1 or 4) and raw. kDuplicateEntry when the id is already stored. Any failure, the rate's
  /// kInvalidSubSampleRate among them, leaves no row of the song.
  virtual uint32_t Put(const CSongID& songID, const CUncompressedFingerprint& fingerprint,
                       const CSongMetaData& metaData, int32_t subSampleRate) = 0;

  /// Get by CSongID, for the id's decimal text; kInvalidSongID as Put.
  virtual uint32_t Get(const char* songID, CUncompressedFingerprint& fingerprint,
                       CSongMetaData& metaData) = 0;

  /// Reads the song `songID`: the four texts into `metaData` (an SQL NULL gives a null text; a
  /// song without a meta row leaves `metaData` as it was), then the two raw streams into
  /// `fingerprint`, which is cleared first and then holds duration 0 and silence -1.
  /// kEntryNotFound when neither stream has bytes. A failure leaves what was read before it.
  virtual uint32_t Get(const CSongID& songID, CUncompressedFingerprint& fingerprint,
                       CSongMetaData& metaData) = 0;

  /// Remove by CSongID, for the id's decimal text; kInvalidSongID as Put.
  virtual uint32_t Remove(const char* songID) = 0;

  /// Removes the rows of `songID` from the three tables. A song that is not stored is no failure.
  virtual uint32_t Remove(const CSongID& songID) = 0;

  /// A static text for any code; "an undefined error occurred" for kInvalidSongID, kOtherError
  /// and codes outside the table.
  virtual const char* GetErrorText(uint32_t code) = 0;

 protected:
  ~CSongFingerprintDatabaseProxy() = default;
};

}  // namespace sonvik
