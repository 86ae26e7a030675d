#include "storage/database/song_statement_builder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <locale>
#include <string>
#include <vector>

#include "storage/database/database_connection.h"
#include "storage/database/song_row_values.h"
#include "tests/storage/database/song_database_fixture.h"

namespace sonvik::test {
namespace {

// The statements' texts are fixed, blanks included: these are the forms that stored databases
// and their tools have always seen. Escaping needs an open connection, hence the server.
class SongStatementTest : public SongDatabaseTest {
 protected:
  void SetUp() override {
    SongDatabaseTest::SetUp();
    ASSERT_EQ(connection_.Open(kSongsDatabase, kTestUser, kTestPassword, kTestServerAddress),
              ConnectionOpenResult::kOpened);
  }

  CDatabaseConnection connection_;
  CSongStatementBuilder builder_;
};

// Makes the program's locale one with a decimal comma and grouped thousands, as a host's may be,
// while it lives: the statements' numbers must not follow it.
class CommaLocale {
 public:
  CommaLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new Comma))) {}
  ~CommaLocale() { std::locale::global(previous_); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

 private:
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::locale previous_;
};

std::span<const uint8_t> Bytes(const char* text) {
  return {reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text)};
}

TEST_F(SongStatementTest, MetaRowsNameTheIdUnlessTheDatabaseChoosesIt) {
  const CSongID id = SongID(1234);
  EXPECT_EQ(
      builder_.InsertMetaData(connection_, &id, {"An artist", "A title", "An album", "A supplier"},
                              "2024-03-05 07:08:09", 183.457f),
      "INSERT INTO meta_data (SongID,Artist,Title,Album,Supplier,TimeEntered,SongLength) "
      "VALUES(0x00000000000004d2,'An artist','A title','An album','A supplier',"
      "'2024-03-05 07:08:09',183.457)");
  // A null text is an empty one.
  EXPECT_EQ(builder_.InsertMetaData(connection_, nullptr, {"a", nullptr, "", "s"}, "t", 0.0f),
            "INSERT INTO meta_data (Artist,Title,Album,Supplier,TimeEntered,SongLength) "
            "VALUES('a','','','s','t',0)");
}

TEST_F(SongStatementTest, SongLengthFollowsTheThreeSecondStream) {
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
  const CommaLocale locale;
  for (const auto& c : cases) {
    const std::string& text = builder_.InsertMetaData(connection_, &id, {"", "", "", ""}, "t",
                                                      SongLengthSeconds(c.bytes));
    EXPECT_EQ(text.substr(text.rfind(',') + 1), std::string(c.text) + ")") << c.bytes << " bytes";
  }
}

TEST_F(SongStatementTest, TimeEnteredIsLocalTimeWithAnUnpaddedYear) {
  const char* zone = getenv("TZ");
  const std::string saved = zone != nullptr ? zone : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(TimeEnteredText(1709622489), "2024-03-05 07:08:09");
  EXPECT_EQ(TimeEnteredText(-31007044618), "987-06-05 04:03:02");
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(TimeEnteredText(1709622489), "2024-03-05 08:08:09");
  if (zone != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(SongStatementTest, OtherStatementsKeepTheirBlanks) {
  const CSongID small = SongID(0x0000001200abcdefULL);
  const CSongID zero = SongID(0);
  const CSongID largest = SongID(~0ULL);
  const std::span<const uint8_t> raw = Bytes("ABCDEFGH");
  const CommaLocale locale;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {builder_.InsertFingerprintData(connection_, SongTable::kThreeSeconds, small, Bytes("AB"),
                                      raw, 4),
       "INSERT INTO threeseconds_data (SongID,ThreeSecondFingerprint,"
       "ThreeSecondFingerprintNoSubSampling ,SubSampleRate,BlockLength,Version) VALUES "
       "(0x0000001200abcdef,_binary'AB',_binary'ABCDEFGH',4,3,65537)"},
      {builder_.InsertFingerprintData(connection_, SongTable::kSixSeconds, zero, raw, raw, 1),
       "INSERT INTO sixseconds_data (SongID,SixSecondFingerprint,"
       "SixSecondFingerprintNoSubSampling ,SubSampleRate,BlockLength,Version) VALUES "
       "(0x0000000000000000,_binary'ABCDEFGH',_binary'ABCDEFGH',1,6,65537)"},
      {builder_.SelectMetaData(largest),
       "SELECT Artist,Title,Album,Supplier FROM meta_data WHERE SongID=0xffffffffffffffff"},
      {builder_.SelectFingerprintData(SongTable::kThreeSeconds, small),
       "SELECT ThreeSecondFingerprintNoSubSampling  FROM threeseconds_data WHERE "
       "SongID=0x0000001200abcdef"},
      {builder_.SelectFingerprintData(SongTable::kSixSeconds, small),
       "SELECT SixSecondFingerprintNoSubSampling  FROM sixseconds_data WHERE "
       "SongID = 0x0000001200abcdef"},
      {builder_.DeleteSongRows(SongTable::kSixSeconds, zero),
       "DELETE FROM sixseconds_data WHERE SongID=0x0000000000000000"},
      {builder_.DeleteSongRows(SongTable::kThreeSeconds, zero),
       "DELETE FROM threeseconds_data WHERE SongID=0x0000000000000000"},
      {builder_.DeleteSongRows(SongTable::kMetaData, largest),
       "DELETE FROM meta_data WHERE SongID=0xffffffffffffffff"},
  };
  for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

}  // namespace
}  // namespace sonvik::test
