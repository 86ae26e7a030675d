/*
 * Checks the SQL text that CSongStatementBuilder produces and the parameter bytes it holds for the
 * placeholders, without running a statement. Ids, times, lengths and rates stand in the text
 * itself, while song texts and streams appear as question marks and are read back through
 * Parameters(). That call describes the latest statement only, so each test reads it before
 * building the next one whose parameters matter. Two tests also pin the values that
 * SongLengthSeconds and TimeEnteredText supply for a meta row.
 */
#include "storage/database/song_statement_builder.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <locale>
#include <string>
#include <vector>

#include "storage/database/song_row_values.h"
#include "tests/storage/database/song_database_fixture.h"

namespace sonvik::test {
namespace {

// A locale with a decimal comma and a dot between groups of thousands, as a host's may be.
constexpr char kCommaLocale[] = "de_DE.UTF-8";

// The statements' texts are fixed, blanks included: these are the forms that stored databases
// and their tools have always seen. Every test runs in the comma locale, set for the C library
// (whose printf family reads it) and for C++: the statements must not follow it.
class SongStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a null locale, setlocale only reports the current one. The result is copied because a
    // later setlocale call may overwrite the returned string.
    previousC_ = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, kCommaLocale), nullptr)
        << kCommaLocale << " is not installed (Debian package locales-all)";
    std::locale::global(std::locale(kCommaLocale));
    char text[16];
    // Proves that the comma is really in force; otherwise the tests could pass without testing
    // anything. The 3 counts the characters of "1,5".
    ASSERT_EQ(snprintf(text, sizeof text, "%.1f", 1.5), 3);
    ASSERT_STREQ(text, "1,5");
    ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
  }
  void TearDown() override {
    // The C++ locale goes back first, because setting a named global locale also sets the C one.
    // The setlocale call after it then has the last word.
    std::locale::global(previousCpp_);
    EXPECT_NE(setlocale(LC_ALL, previousC_.c_str()), nullptr);
  }

  // The parameters of the statement last built, as texts.
  std::vector<std::string> Parameters() const {
    std::vector<std::string> texts;
    for (const SqlParameter& bytes : builder_.Parameters()) {
      // Built with an explicit size, so a zero byte within a parameter would not cut the text
      // short.
      texts.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return texts;
  }

  CSongStatementBuilder builder_;

 private:
  std::string previousC_;
  // Default construction copies the global C++ locale, and this happens before SetUp replaces it.
  std::locale previousCpp_;
};

std::span<const uint8_t> Bytes(const char* text) {
  return {reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text)};
}

using Texts = std::vector<std::string>;

TEST_F(SongStatementTest, MetaRowsNameTheIdUnlessTheDatabaseChoosesIt) {
  const CSongID id = SongID(1234);
  // 1234 is 0x4d2, padded to 16 hex digits. The length must keep its point, 183.457, despite the
  // comma locale.
  EXPECT_EQ(builder_.InsertMetaData(&id, {"An artist", "A title", "An album", "A supplier"},
                                    "2024-03-05 07:08:09", 183.457f),
            "INSERT INTO meta_data (SongID,Artist,Title,Album,Supplier,TimeEntered,SongLength) "
            "VALUES(0x00000000000004d2,?,?,?,?,'2024-03-05 07:08:09',183.457)");
  EXPECT_EQ(Parameters(), (Texts{"An artist", "A title", "An album", "A supplier"}));
  // A null text is an empty one.
  EXPECT_EQ(builder_.InsertMetaData(nullptr, {"a'\\", nullptr, "", "s"}, "t", 0.0f),
            "INSERT INTO meta_data (Artist,Title,Album,Supplier,TimeEntered,SongLength) "
            "VALUES(?,?,?,?,'t',0)");
  // Without an id the SongID column is left out. The null title still takes its place as an empty
  // text, so four parameters match the four question marks, and the quote and backslash arrive
  // unescaped.
  EXPECT_EQ(Parameters(), (Texts{"a'\\", "", "", "s"}));
}

TEST_F(SongStatementTest, SongLengthFollowsTheThreeSecondStream) {
  // Only whole groups of 4 bytes count, so 3 bytes still give 0. From 4 to 400 bytes, 99 more
  // groups add about 1.14939 seconds, or roughly 0.01161 each. The texts carry six significant
  // digits, hence 3600.38.
  const struct {
    uint32_t bytes;
    const char* text;
  } cases[] = {{0, "0"},
               {3, "0"},
               {4, "0.394739"},
               {400, "1.54413"},
               {4 * 25840, "300.385"},
               {4 * 310078, "3600.38"}};
  const CSongID id = SongID(1);
  for (const auto& c : cases) {
    const std::string& text =
        builder_.InsertMetaData(&id, {"", "", "", ""}, "t", SongLengthSeconds(c.bytes));
    // The length is the last value, so the text after the last comma is the number and the closing
    // bracket. A decimal comma would leave just "394739)" of 0.394739 and fail the comparison.
    EXPECT_EQ(text.substr(text.rfind(',') + 1), std::string(c.text) + ")") << c.bytes << " bytes";
  }
}

TEST_F(SongStatementTest, TimeEnteredIsLocalTimeWithAnUnpaddedYear) {
  const char* zone = getenv("TZ");
  // Copied before setenv, which may invalidate the string that getenv returned.
  const std::string saved = zone != nullptr ? zone : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(TimeEnteredText(1709622489), "2024-03-05 07:08:09");
  // A time before 1970 is negative, and the year 987 is written with three digits, not as 0987.
  EXPECT_EQ(TimeEnteredText(-31007044618), "987-06-05 04:03:02");
  // In a TZ value the offset counts westward, so CET-1 lies one hour ahead of UTC and 07:08:09
  // becomes 08:08:09.
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(TimeEnteredText(1709622489), "2024-03-05 08:08:09");
  if (zone != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    // A variable that was unset is removed again, not left empty, since the two can mean different
    // zones.
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(SongStatementTest, OtherStatementsKeepTheirBlanks) {
  // Has digits in both 32-bit halves and leading zeros, so lost padding or swapped halves would
  // show.
  const CSongID small = SongID(0x0000001200abcdefULL);
  const CSongID zero = SongID(0);
  const CSongID largest = SongID(~0ULL);
  const std::span<const uint8_t> raw = Bytes("ABCDEFGH");
  // Members in braces are initialized in order: the statement is built and copied first, then its
  // parameters are read, before the next row reuses the builder.
  const struct {
    std::string built;
    Texts parameters;
    const char* expected;
    Texts expectedParameters;
  } cases[] = {
      {builder_.InsertFingerprintData(SongTable::kThreeSeconds, small, Bytes("AB"), raw, 4),
       Parameters(),
       "INSERT INTO threeseconds_data (SongID,ThreeSecondFingerprint,"
       "ThreeSecondFingerprintNoSubSampling ,SubSampleRate,BlockLength,Version) VALUES "
       "(0x0000001200abcdef,?,?,4,3,65537)",
       {"AB", "ABCDEFGH"}},
      {builder_.InsertFingerprintData(SongTable::kSixSeconds, zero, raw, raw, 1),
       Parameters(),
       "INSERT INTO sixseconds_data (SongID,SixSecondFingerprint,"
       "SixSecondFingerprintNoSubSampling ,SubSampleRate,BlockLength,Version) VALUES "
       "(0x0000000000000000,?,?,1,6,65537)",
       {"ABCDEFGH", "ABCDEFGH"}},
      {builder_.SelectMetaData(largest),
       Parameters(),
       "SELECT Artist,Title,Album,Supplier FROM meta_data WHERE SongID=0xffffffffffffffff",
       {}},
      {builder_.SelectFingerprintData(SongTable::kThreeSeconds, small),
       Parameters(),
       "SELECT ThreeSecondFingerprintNoSubSampling  FROM threeseconds_data WHERE "
       "SongID=0x0000001200abcdef",
       {}},
      {builder_.SelectFingerprintData(SongTable::kSixSeconds, small),
       Parameters(),
       "SELECT SixSecondFingerprintNoSubSampling  FROM sixseconds_data WHERE "
       "SongID = 0x0000001200abcdef",
       {}},
      {builder_.DeleteSongRows(SongTable::kSixSeconds, zero),
       Parameters(),
       "DELETE FROM sixseconds_data WHERE SongID=0x0000000000000000",
       {}},
      {builder_.DeleteSongRows(SongTable::kThreeSeconds, zero),
       Parameters(),
       "DELETE FROM threeseconds_data WHERE SongID=0x0000000000000000",
       {}},
      {builder_.DeleteSongRows(SongTable::kMetaData, largest),
       Parameters(),
       "DELETE FROM meta_data WHERE SongID=0xffffffffffffffff",
       {}},
  };
  // The expected texts differ in their blanks on purpose: one select has SongID=0x..., the
  // six-second one SongID = 0x..., so a shared format for both would fail here.
  for (const auto& c : cases) {
    EXPECT_EQ(c.built, c.expected);
    EXPECT_EQ(c.parameters, c.expectedParameters) << c.expected;
  }
}

}  // namespace
}  // namespace sonvik::test
