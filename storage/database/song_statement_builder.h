#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/database/database_connection.h"

namespace sonvik {

struct CSongID;

/// The names that the statements use, in this order. The two NoSubSampling names end with a
/// blank, which the statements carry; SQL reads it as white space.
inline constexpr std::array<const char*, 17> kSongDatabaseNames = {
    "SongID",
    "Version",
    "Artist",
    "Title",
    "Album",
    "SongLength",
    "Supplier",
    "TimeEntered",
    "ThreeSecondFingerprint",
    "ThreeSecondFingerprintNoSubSampling ",
    "SixSecondFingerprint",
    "SixSecondFingerprintNoSubSampling ",
    "BlockLength",
    "SubSampleRate",
    "meta_data",
    "threeseconds_data",
    "sixseconds_data",
};

/// The three tables of a song.
enum class SongTable { kMetaData, kThreeSeconds, kSixSeconds };

/// The version that every data row carries.
inline constexpr uint32_t kFingerprintDataVersion = 0x00010001;

/// The four texts of a meta row, in statement order. A null text is written as an empty one.
struct SongTexts {
  const char* artist;
  const char* title;
  const char* album;
  const char* supplier;
};

/// Builds every statement that the song store and the song proxy send: its text, and the values
/// from outside (texts, streams) as its parameters, one for each "?" of the text. The text holds
/// only names, numbers, the song id and the time text, all in ASCII, so it reads the same in every
/// character set and under every sql_mode, and numbers do not follow the host's locale. Each call
/// replaces the statement of the last one and returns its text; text and parameters stay valid
/// until the next call or the builder's destruction, and the parameters point into the texts and
/// streams given, which must outlive the statement's execution. One builder serves one thread at
/// a time.
class CSongStatementBuilder {
 public:
  /// INSERT INTO meta_data (SongID,Artist,...,SongLength) VALUES(0x...,?,?,?,?,'...',183.457)
  /// with the four texts as parameters. A null `songID` leaves the id to the database: the column
  /// and its value are left out. `timeText` is the value of TimeEntered (see TimeEnteredText),
  /// written between single quotation marks. A null text is an empty one. Throws std::bad_alloc.
  const std::string& InsertMetaData(const CSongID* songID, const SongTexts& texts,
                                    const char* timeText, float songLength);

  /// INSERT INTO threeseconds_data or sixseconds_data (`table` is one of the two) with the
  /// sub-sampled and the raw stream as parameters, the rate, the block length (3 or 6) and the
  /// version. Throws std::bad_alloc.
  const std::string& InsertFingerprintData(SongTable table, const CSongID& songID,
                                           std::span<const uint8_t> subSampled,
                                           std::span<const uint8_t> raw, int32_t subSampleRate);

  /// SELECT Artist,Title,Album,Supplier FROM meta_data WHERE SongID=0x...
  const std::string& SelectMetaData(const CSongID& songID);

  /// SELECT of the raw stream of `table` (kThreeSeconds or kSixSeconds). The 3-second text has
  /// two blanks before FROM, and the 6-second one blanks around its "=".
  const std::string& SelectFingerprintData(SongTable table, const CSongID& songID);

  /// DELETE FROM `table` WHERE SongID=0x...
  const std::string& DeleteSongRows(SongTable table, const CSongID& songID);

  /// The text of the statement last built.
  const std::string& Text() const { return text_; }

  /// The parameters of the statement last built, in the order of the text's "?" marks.
  std::span<const SqlParameter> Parameters() const { return parameters_; }

 private:
  void Clear();
  void Append(const char* piece) { text_ += piece; }
  void AppendName(size_t name) { text_ += kSongDatabaseNames[name]; }
  void AppendSongID(const CSongID& songID);
  void AppendNumber(int64_t value);
  void AppendNumber(float value);
  void AppendParameter(SqlParameter bytes);

  std::string text_;
  std::vector<SqlParameter> parameters_;
};

}  // namespace sonvik
