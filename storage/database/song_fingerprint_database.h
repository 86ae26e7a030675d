#pragma once

#include <cstdint>

namespace sonvik {

struct CCompressedFingerprint;
struct CSongID;
class CUncompressedFingerprint;

/// Writes songs into the song fingerprint database (storage/database/schema.sql): for each song
/// its meta row in meta_data and its two data rows in threeseconds_data and sixseconds_data.
/// It neither reads nor removes songs; CSongFingerprintDatabaseProxy does. Made by
/// CreateSongFingerprintDatabase and freed by DestroySongFingerprintDatabase.
///
/// Each Put runs in one transaction: it writes the whole song or, on any failure, nothing (the
/// tables must support transactions, as schema.sql's do). Codes are returned, never thrown. A
/// store writes nothing to the log but one warning, and never a password.
///
/// A store serves one thread at a time; separate stores have separate connections.
class CSongFingerprintDatabase {
 public:
  static constexpr uint32_t kSuccess = 0;
  static constexpr uint32_t kNotConnected = 1;
  /// Open: no handle could be made, or the connection failed.
  static constexpr uint32_t kConnectionFailed = 2;
  /// A statement failed with an error number not named below, the sub-sample rate is neither 1
  /// nor 4, or memory ran out.
  static constexpr uint32_t kInsertFailed = 3;
  static constexpr uint32_t kDuplicateFieldName = 5;  ///< server error 1060
  static constexpr uint32_t kDuplicateKeyName = 6;    ///< server error 1061
  static constexpr uint32_t kDuplicateEntry = 7;      ///< server error 1062: the song is stored
  static constexpr uint32_t kWrongField = 8;          ///< server error 1063
  static constexpr uint32_t kDecompressionFailed = 9;
  /// The decoder gave a result it never gives; it is logged as a warning.
  static constexpr uint32_t kUnexpectedDecoderResult = 10;

  virtual ~CSongFingerprintDatabase() = default;

  /// Connects to the database `databaseName` on the server `databaseAddress` (a host name or
  /// address) as `databaseUser`, closing an open connection first. The port is the client
  /// library's default: 3306, unless the environment variable MYSQL_TCP_PORT names another (read
  /// once per process, before the first connection); "localhost" uses the server's socket file.
  /// Then sets the connection's character set to 'utf8'. kSuccess, or kConnectionFailed with the
  /// store not connected.
  virtual uint32_t Open(const char* databaseName, const char* databaseUser,
                        const char* databasePassword, const char* databaseAddress) = 0;

  /// Closes the connection, if any. Always kSuccess.
  virtual uint32_t Close() = 0;

  /// Decodes `fingerprint` (the compressed format) and writes it as the uncompressed Put does,
  /// with the same arguments. kDecompressionFailed, with nothing sent, for a record that does not
  /// decode; a valid record given to a store that is not connected gives kNotConnected.
  virtual uint32_t Put(CSongID& songID, const CCompressedFingerprint& fingerprint,
                       const char* artist, const char* title, const char* album,
                       const char* supplier, bool autoId, int32_t subSampleRate) = 0;

  /// Writes the song: its meta row with the four texts (NUL-terminated; each may be empty, and a
  /// null text is written as an empty one), the local time now and the length of the 3-second
  /// stream, then the 3-second and the 6-second row, each with its stream sub-sampled at
  /// `subSampleRate` (1 or 4) and raw.
  ///
  /// Without `autoId` the song is stored as `songID`; with it the database chooses the id, and
  /// `songID` receives it (all 64 bits) when the whole song is written, and is unchanged
  /// otherwise. kNotConnected sends nothing. kDuplicateEntry when the id is already stored. Any
  /// failure, kInsertFailed for a rate other than 1 and 4 among them, leaves no row of the song.
  virtual uint32_t Put(CSongID& songID, const CUncompressedFingerprint& fingerprint,
                       const char* artist, const char* title, const char* album,
                       const char* supplier, bool autoId, int32_t subSampleRate) = 0;

  /// A static text for any code; "an undefined error occurred" for kUnexpectedDecoderResult and
  /// for codes outside the table.
  virtual const char* GetErrorText(uint32_t code) = 0;
};

}  // namespace sonvik
