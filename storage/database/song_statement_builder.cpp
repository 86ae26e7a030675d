#include "storage/database/song_statement_builder.h"

#include <charconv>
#include <cstring>

#include "storage/blocks/song_id.h"
#include "storage/database/database_connection.h"

namespace sonvik {

namespace {

// Indices into kSongDatabaseNames.
enum Name : size_t {
  kSongIDName,
  kVersionName,
  kArtistName,
  kTitleName,
  kAlbumName,
  kSongLengthName,
  kSupplierName,
  kTimeEnteredName,
  kThreeSecondFingerprintName,
  kThreeSecondRawName,
  kSixSecondFingerprintName,
  kSixSecondRawName,
  kBlockLengthName,
  kSubSampleRateName,
  kMetaDataName,
  kThreeSecondsDataName,
  kSixSecondsDataName,
};

// The columns and the block length of one data table.
struct DataTable {
  Name table;
  Name subSampledColumn;
  Name rawColumn;
  int64_t blockLength;
};

constexpr DataTable kThreeSecondsTable{kThreeSecondsDataName, kThreeSecondFingerprintName,
                                       kThreeSecondRawName, 3};
constexpr DataTable kSixSecondsTable{kSixSecondsDataName, kSixSecondFingerprintName,
                                     kSixSecondRawName, 6};

const DataTable& DataTableOf(SongTable table) {
  return table == SongTable::kSixSeconds ? kSixSecondsTable : kThreeSecondsTable;
}

Name TableName(SongTable table) {
  switch (table) {
    case SongTable::kMetaData:
      return kMetaDataName;
    case SongTable::kThreeSeconds:
      return kThreeSecondsDataName;
    case SongTable::kSixSeconds:
      return kSixSecondsDataName;
  }
  return kMetaDataName;
}

// A binary literal reads the same under every sql_mode: ANSI_QUOTES would make a double-quoted
// text a name, and NO_BACKSLASH_ESCAPES leaves a double quotation mark in it unescaped.
constexpr char kBinaryLiteralStart[] = "_binary'";

// The default text form of a number in a text stream: printf's %g, six significant digits.
constexpr int kSongLengthDigits = 6;

}  // namespace

void CSongStatementBuilder::AppendSongID(const CSongID& songID) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[18] = {'0', 'x'};
  const uint32_t halves[2] = {songID.high, songID.low};
  for (size_t half = 0; half < 2; ++half) {
    for (size_t digit = 0; digit < 8; ++digit) {
      text[2 + 8 * half + digit] = kDigits[(halves[half] >> (28 - 4 * digit)) & 0xF];
    }
  }
  text_.append(text, sizeof text);
}

void CSongStatementBuilder::AppendNumber(int64_t value) {
  char text[24];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  text_.append(text, end.ptr);
}

void CSongStatementBuilder::AppendNumber(float value) {
  char text[32];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, static_cast<double>(value),
                    std::chars_format::general, kSongLengthDigits);
  text_.append(text, end.ptr);
}

void CSongStatementBuilder::AppendQuotedText(const CDatabaseConnection& connection,
                                             const char* text) {
  const char* value = text != nullptr ? text : "";
  Append("'");
  connection.AppendEscaped(text_, value, std::strlen(value));
  Append("'");
}

void CSongStatementBuilder::AppendBinaryLiteral(const CDatabaseConnection& connection,
                                                std::span<const uint8_t> bytes) {
  Append(kBinaryLiteralStart);
  connection.AppendEscaped(text_, bytes.data(), bytes.size());
  Append("'");
}

const std::string& CSongStatementBuilder::InsertMetaData(const CDatabaseConnection& connection,
                                                         const CSongID* songID,
                                                         const SongTexts& texts,
                                                         const char* timeText, float songLength) {
  text_.clear();
  Append("INSERT INTO ");
  AppendName(kMetaDataName);
  Append(" (");
  if (songID != nullptr) {
    AppendName(kSongIDName);
    Append(",");
  }
  for (const size_t column :
       {kArtistName, kTitleName, kAlbumName, kSupplierName, kTimeEnteredName}) {
    AppendName(column);
    Append(",");
  }
  AppendName(kSongLengthName);
  Append(")");
  Append(" VALUES");
  Append("(");
  if (songID != nullptr) {
    AppendSongID(*songID);
    Append(",");
  }
  for (const char* text : {texts.artist, texts.title, texts.album, texts.supplier, timeText}) {
    AppendQuotedText(connection, text);
    Append(",");
  }
  AppendNumber(songLength);
  Append(")");
  return text_;
}

const std::string& CSongStatementBuilder::InsertFingerprintData(
    const CDatabaseConnection& connection, SongTable table, const CSongID& songID,
    std::span<const uint8_t> subSampled, std::span<const uint8_t> raw, int32_t subSampleRate) {
  const DataTable& data = DataTableOf(table);
  text_.clear();
  Append("INSERT INTO ");
  AppendName(data.table);
  Append(" (");
  for (const size_t column :
       {kSongIDName, data.subSampledColumn, data.rawColumn, kSubSampleRateName, kBlockLengthName}) {
    AppendName(column);
    Append(",");
  }
  AppendName(kVersionName);
  Append(")");
  Append(" VALUES ");
  Append("(");
  AppendSongID(songID);
  Append(",");
  const size_t subSampledStart = text_.size();
  AppendBinaryLiteral(connection, subSampled);
  Append(",");
  if (subSampled.data() == raw.data() && subSampled.size() == raw.size()) {
    // Rate 1: the same stream twice, escaped once.
    text_.append(text_, subSampledStart, text_.size() - subSampledStart);
  } else {
    AppendBinaryLiteral(connection, raw);
    Append(",");
  }
  AppendNumber(static_cast<int64_t>(subSampleRate));
  Append(",");
  AppendNumber(data.blockLength);
  Append(",");
  AppendNumber(static_cast<int64_t>(kFingerprintDataVersion));
  Append(")");
  return text_;
}

const std::string& CSongStatementBuilder::SelectMetaData(const CSongID& songID) {
  text_.clear();
  Append("SELECT ");
  AppendName(kArtistName);
  Append(",");
  AppendName(kTitleName);
  Append(",");
  AppendName(kAlbumName);
  Append(",");
  AppendName(kSupplierName);
  Append(" FROM ");
  AppendName(kMetaDataName);
  Append(" WHERE ");
  AppendName(kSongIDName);
  Append("=");
  AppendSongID(songID);
  return text_;
}

const std::string& CSongStatementBuilder::SelectFingerprintData(SongTable table,
                                                                const CSongID& songID) {
  const DataTable& data = DataTableOf(table);
  text_.clear();
  Append("SELECT ");
  AppendName(data.rawColumn);
  Append(" FROM ");
  AppendName(data.table);
  Append(" WHERE ");
  AppendName(kSongIDName);
  Append(table == SongTable::kSixSeconds ? " = " : "=");
  AppendSongID(songID);
  return text_;
}

const std::string& CSongStatementBuilder::DeleteSongRows(SongTable table, const CSongID& songID) {
  text_.clear();
  Append("DELETE FROM ");
  AppendName(TableName(table));
  Append(" WHERE ");
  AppendName(kSongIDName);
  Append("=");
  AppendSongID(songID);
  return text_;
}

}  // namespace sonvik
