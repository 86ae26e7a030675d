/*
 * Assembles the SQL text of the song statements piece by piece, with streams and descriptive texts
 * set apart as parameters behind "?" marks. Every public build method starts with Clear, appends
 * names from kSongDatabaseNames and values in matching order, and returns the shared text_.
 * Because text_ and parameters_ are reused, a statement has to be sent before the next one is
 * built.
 */
#include "storage/database/song_statement_builder.h"

#include <charconv>
#include <cstring>

#include "storage/blocks/song_id.h"

namespace sonvik {

namespace {

// Indices into kSongDatabaseNames.
enum Name : size_t {
  // The enumerators count up from 0 in step with the name array: this one picks "SongID" and the
  // last, 16, picks "sixseconds_data". A name added or moved in one list needs the same change in
  // the other, or statements would use wrong columns.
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
  // Any value but kSixSeconds selects the 3-second table, kMetaData included, so callers pass one
  // of the two data tables only.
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
  // Reached only by a value outside the three enumerators.
  return kMetaDataName;
}

// The bytes of a text up to its terminating NUL; none for a null text.
SqlParameter BytesOf(const char* text) {
  if (text == nullptr) return {};
  // The length leaves out the terminating NUL, so it doesn't become part of the stored text.
  return {reinterpret_cast<const uint8_t*>(text), std::strlen(text)};
}

// The default text form of a number in a text stream: printf's %g, six significant digits.
constexpr int kSongLengthDigits = 6;

}  // namespace

// Writes the id as a hexadecimal literal of fixed width, high half first, with leading zeros kept.
// For high = 1 and low = 42 the text is 0x000000010000002a.
void CSongStatementBuilder::AppendSongID(const CSongID& songID) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char text[18] = {'0', 'x'};
  const uint32_t halves[2] = {songID.high, songID.low};
  for (size_t half = 0; half < 2; ++half) {
    for (size_t digit = 0; digit < 8; ++digit) {
      // Digit 0 takes the top four bits (shift 28) and digit 7 the lowest (shift 0); the low half
      // starts at position 10.
      text[2 + 8 * half + digit] = kDigits[(halves[half] >> (28 - 4 * digit)) & 0xF];
    }
  }
  // The 18 characters fill the array with no NUL behind them, so the length has to be given.
  text_.append(text, sizeof text);
}

void CSongStatementBuilder::AppendNumber(int64_t value) {
  // The longest 64-bit value, sign included, takes 20 characters, so the conversion always fits
  // and its error code needs no test.
  char text[24];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  text_.append(text, end.ptr);
}

void CSongStatementBuilder::AppendNumber(float value) {
  char text[32];
  // Six significant digits, not six decimals: 183.4567 becomes 183.457 and 1234567 becomes
  // 1.23457e+06.
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, static_cast<double>(value),
                    std::chars_format::general, kSongLengthDigits);
  text_.append(text, end.ptr);
}

void CSongStatementBuilder::Clear() {
  // Text and parameters are emptied together; a leftover parameter would shift the values against
  // the "?" marks of the next statement.
  text_.clear();
  parameters_.clear();
}

void CSongStatementBuilder::AppendParameter(SqlParameter bytes) {
  // Mark and value are added in one step, which keeps their number and order equal.
  Append("?");
  parameters_.push_back(bytes);
}

const std::string& CSongStatementBuilder::InsertMetaData(const CSongID* songID,
                                                         const SongTexts& texts,
                                                         const char* timeText, float songLength) {
  Clear();
  Append("INSERT INTO ");
  AppendName(kMetaDataName);
  Append(" (");
  // The same test guards the value further down. Both have to agree, or the column list and the
  // value list would differ in length.
  if (songID != nullptr) {
    AppendName(kSongIDName);
    Append(",");
  }
  for (const size_t column :
       {kArtistName, kTitleName, kAlbumName, kSupplierName, kTimeEnteredName}) {
    AppendName(column);
    Append(",");
  }
  // The length comes last and outside the loop, so no comma is left before the closing bracket;
  // the values end the same way.
  AppendName(kSongLengthName);
  Append(")");
  Append(" VALUES");
  Append("(");
  if (songID != nullptr) {
    AppendSongID(*songID);
    Append(",");
  }
  for (const char* text : {texts.artist, texts.title, texts.album, texts.supplier}) {
    AppendParameter(BytesOf(text));
    Append(",");
  }
  // The library's own digits, dashes, colons and blank.
  Append("'");
  Append(timeText != nullptr ? timeText : "");
  Append("',");
  AppendNumber(songLength);
  Append(")");
  return text_;
}

const std::string& CSongStatementBuilder::InsertFingerprintData(SongTable table,
                                                                const CSongID& songID,
                                                                std::span<const uint8_t> subSampled,
                                                                std::span<const uint8_t> raw,
                                                                int32_t subSampleRate) {
  const DataTable& data = DataTableOf(table);
  Clear();
  Append("INSERT INTO ");
  AppendName(data.table);
  Append(" (");
  // The VALUES part below follows this order by hand: id, sub-sampled stream, raw stream, rate,
  // block length, version.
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
  AppendParameter(subSampled);
  Append(",");
  AppendParameter(raw);
  Append(",");
  // The cast picks the integer overload; a plain int32_t would be ambiguous between int64_t and
  // float.
  AppendNumber(static_cast<int64_t>(subSampleRate));
  Append(",");
  AppendNumber(data.blockLength);
  Append(",");
  // Written in decimal, so 0x00010001 appears as 65537.
  AppendNumber(static_cast<int64_t>(kFingerprintDataVersion));
  Append(")");
  return text_;
}

const std::string& CSongStatementBuilder::SelectMetaData(const CSongID& songID) {
  Clear();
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
  Clear();
  Append("SELECT ");
  // Only the raw stream is selected, as the sole column, so a reader finds it at index 0.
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
  Clear();
  Append("DELETE FROM ");
  // TableName is used here instead of DataTableOf because this statement must also reach the
  // metadata table.
  AppendName(TableName(table));
  Append(" WHERE ");
  AppendName(kSongIDName);
  Append("=");
  AppendSongID(songID);
  return text_;
}

}  // namespace sonvik
