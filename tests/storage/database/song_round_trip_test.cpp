#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "storage/database/database_connection.h"
#include "tests/storage/database/song_database_fixture.h"

namespace sonvik::test {
namespace {

// Song ids of this file: kFirstID + 20 x mode + 4 x song + 2 x writer + rate, then the single
// songs.
constexpr uint64_t kFirstID = 1000;
constexpr uint64_t kIDsPerMode = 20;
constexpr uint64_t kInjectionID = 1900;  // + writer
constexpr uint64_t kLongTextID = 1910;   // + 3 x writer + case
constexpr std::array<int32_t, 2> kRates = {1, 4};

// Every byte value, then the pairs that end or bend a quoted literal under some sql_mode.
std::string EveryByte() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  const std::string awkward[] = {"\\'",
                                 "''",
                                 "\"\"",
                                 "\\\\",
                                 std::string("\\\0", 2),
                                 std::string("'\0", 2),
                                 "\\\"",
                                 "\"'",
                                 "\x1a\\",
                                 "\xBF'",
                                 "\xBF\\",
                                 "\x81\\"};
  for (const std::string& pair : awkward) bytes += pair;
  bytes.resize((bytes.size() + 3) / 4 * 4, '\'');
  return bytes;
}

// Every byte value that a text can hold: all but NUL.
std::string EveryTextByte() {
  std::string bytes;
  for (int value = 1; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

const CSongMetaData& AwkwardTexts() {
  // In GBK a byte from 0x81 to 0xFE takes the next one into its letter, a backslash too.
  static const std::string album =
      // Latin, Cyrillic and CJK letters, and two of four bytes in UTF-8.
      "Sigur R\xc3\xb3s \xc3\x86nima \xd0\x91\xd1\x8c\xd0\xbe\xd1\x80\xd0\xba "
      "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9d\x84\x9e \xf0\x9f\x8e\xb5 " +
      EveryTextByte();
  static const CSongMetaData texts("O'Brien \\ \"the\" `band` \\' '' \xBF' \xBF\\' \xBF\"",
                                   "x'); DELETE FROM meta_data; -- \" OR \"1\"=\"1", album.c_str(),
                                   "trailing backslash \\ and \xBF\\");
  return texts;
}

// The account whose sessions the code under test runs in.
struct Account {
  const char* user;
  const char* password;
};
constexpr Account kPlainAccount = {kTestUser, kTestPassword};
// Sessions that the server turns to GBK whatever the client asks for.
constexpr Account kGbkAccount = {kGbkTestUser, kGbkTestPassword};

// The character set in which the account's sessions read statements.
std::string SessionCharacterSet(const Account& account) {
  CDatabaseConnection connection;
  if (connection.Open(kSongsDatabase, account.user, account.password, kTestServerAddress) !=
      ConnectionOpenResult::kOpened) {
    return "(no connection)";
  }
  SqlRow row;
  connection.SelectFirstRow("SELECT @@SESSION.character_set_client", row);
  return !row.empty() && row[0].has_value() ? *row[0] : "(none)";
}

struct ModeCase {
  const char* name;
  uint64_t index;
  const char* addedMode;  // added to the server's default; empty for the default itself
  Account account;
};

void PrintTo(const ModeCase& mode, std::ostream* out) {
  *out << mode.name;
}

// Every mode that the server knows, combination modes (ORACLE, TRADITIONAL, ...) among them.
constexpr char kEveryMode[] =
    "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,IGNORE_BAD_TABLE_OPTIONS,"
    "ONLY_FULL_GROUP_BY,NO_UNSIGNED_SUBTRACTION,NO_DIR_IN_CREATE,POSTGRESQL,ORACLE,MSSQL,DB2,"
    "MAXDB,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,MYSQL323,MYSQL40,ANSI,"
    "NO_AUTO_VALUE_ON_ZERO,NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES,STRICT_ALL_TABLES,"
    "NO_ZERO_IN_DATE,NO_ZERO_DATE,ALLOW_INVALID_DATES,ERROR_FOR_DIVISION_BY_ZERO,TRADITIONAL,"
    "NO_AUTO_CREATE_USER,HIGH_NOT_PRECEDENCE,NO_ENGINE_SUBSTITUTION,PAD_CHAR_TO_FULL_LENGTH,"
    "EMPTY_STRING_IS_NULL,SIMULTANEOUS_ASSIGNMENT,TIME_ROUND_FRACTIONAL";

constexpr ModeCase kModes[] = {
    {"DefaultMode", 0, "", kPlainAccount},
    {"NoBackslashEscapes", 1, "NO_BACKSLASH_ESCAPES", kPlainAccount},
    {"AnsiQuotes", 2, "ANSI_QUOTES", kPlainAccount},
    {"GbkSessions", 3, "", kGbkAccount},
    {"GbkStrictAllTables", 4, "STRICT_ALL_TABLES", kGbkAccount},
    {"GbkNoBackslashEscapes", 5, "NO_BACKSLASH_ESCAPES", kGbkAccount},
    {"GbkAnsiQuotes", 6, "ANSI_QUOTES", kGbkAccount},
    {"GbkAllThree", 7, "STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES,ANSI_QUOTES", kGbkAccount},
    {"EmptyStringIsNull", 8, "EMPTY_STRING_IS_NULL", kPlainAccount},
    {"GbkEmptyStringIsNull", 9, "EMPTY_STRING_IS_NULL", kGbkAccount},
    {"GbkAllFour", 10, "STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES,ANSI_QUOTES,EMPTY_STRING_IS_NULL",
     kGbkAccount},
    {"EveryMode", 11, kEveryMode, kPlainAccount},
};

// Gives new sessions a server-wide sql_mode until it goes away: the server's own with `modes`
// added, or `modes` alone when `replace` is set. A server lock keeps the cases of this file from
// overlapping. Other tests that connect meanwhile get the mode too, which a correct library
// takes in its stride.
class ServerModeChange {
 public:
  ServerModeChange(SqlSession& admin, const std::string& modes, bool replace = false)
      : admin_(admin) {
    EXPECT_EQ(admin_.Value("SELECT GET_LOCK('sonvik_sql_mode', 300)"), "1");
    saved_ = admin_.Value("SELECT @@GLOBAL.sql_mode").value_or("");
    if (replace) {
      admin_.Execute("SET GLOBAL sql_mode = '" + modes + "'");
    } else if (!modes.empty()) {
      admin_.Execute("SET GLOBAL sql_mode = CONCAT_WS(',', NULLIF(@@GLOBAL.sql_mode, ''), '" +
                     modes + "')");
    }
    const std::string now = "," + admin_.Value("SELECT @@GLOBAL.sql_mode").value_or("") + ",";
    std::stringstream list(modes);
    for (std::string mode; std::getline(list, mode, ',');) {
      EXPECT_NE(now.find("," + mode + ","), std::string::npos) << mode;
    }
  }
  ~ServerModeChange() {
    admin_.Execute("SET GLOBAL sql_mode = '" + saved_ + "'");
    admin_.Value("SELECT RELEASE_LOCK('sonvik_sql_mode')");
  }
  ServerModeChange(const ServerModeChange&) = delete;
  ServerModeChange& operator=(const ServerModeChange&) = delete;

 private:
  SqlSession& admin_;
  std::string saved_;
};

class SongRoundTripTest : public SongDatabaseTest,
                          public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SongRoundTripTest, EveryByteAndAwkwardOrEmptyTextsReturnUnchanged) {
  const ModeCase& mode = GetParam();
  const uint64_t firstID = kFirstID + kIDsPerMode * mode.index;

  std::vector<std::unique_ptr<SongWriter>> writers;
  ProxyHandle reader;
  {
    const ServerModeChange change(*admin_, mode.addedMode);
    for (const WriterKind kind : kBothWriters) {
      writers.push_back(MakeWriter(kind));
      ASSERT_EQ(writers.back()->Open(kSongsDatabase, mode.account.user, mode.account.password), 0u)
          << writers.back()->Name();
    }
    ASSERT_EQ(reader.Open(kSongsDatabase, mode.account.user, mode.account.password), 0u);
  }
  if (mode.account.user == kGbkAccount.user) {
    ASSERT_EQ(SessionCharacterSet(kGbkAccount), "gbk");
  }

  const std::string everyByte = EveryByte();
  const std::string reversed(everyByte.rbegin(), everyByte.rend());
  const std::string none;
  const CSongMetaData noTexts("", "", "", "");
  // Empty texts and an empty stream are values of their own, never NULL.
  const struct {
    const char* name;
    const CSongMetaData& texts;
    const std::string& three;
    const std::string& six;
  } songs[] = {{"awkward texts, both streams", AwkwardTexts(), everyByte, reversed},
               {"empty texts", noTexts, everyByte, reversed},
               {"empty texts, no 6-second stream", noTexts, everyByte, none},
               {"empty texts, no 3-second stream", noTexts, none, reversed}};
  for (size_t song = 0; song < std::size(songs); ++song) {
    const auto& [name, texts, three, six] = songs[song];
    const CUncompressedFingerprint fingerprint(
        reinterpret_cast<const uint8_t*>(three.data()), static_cast<uint32_t>(three.size()),
        reinterpret_cast<const uint8_t*>(six.data()), static_cast<uint32_t>(six.size()));
    for (size_t writer = 0; writer < writers.size(); ++writer) {
      for (size_t rate = 0; rate < kRates.size(); ++rate) {
        SCOPED_TRACE(std::string(name) + ", " + writers[writer]->Name() + " at rate " +
                     std::to_string(kRates[rate]));
        const uint64_t id = firstID + 4 * song + 2 * writer + rate;
        Forget({id});
        const uint32_t put = writers[writer]->Put(id, fingerprint, texts, kRates[rate]);
        EXPECT_EQ(put, 0u);
        if (put != 0) continue;

        CUncompressedFingerprint streams;
        CSongMetaData read;
        ASSERT_EQ(reader->Get(SongID(id), streams, read), 0u);
        EXPECT_EQ(BytesOf(streams.GetThreeSecondData(), streams.GetThreeSecondLength()), three);
        EXPECT_EQ(BytesOf(streams.GetSixSecondData(), streams.GetSixSecondLength()), six);
        EXPECT_STREQ(read.GetArtist(), texts.GetArtist());
        EXPECT_STREQ(read.GetTitle(), texts.GetTitle());
        EXPECT_STREQ(read.GetAlbum(), texts.GetAlbum());
        EXPECT_STREQ(read.GetSupplier(), texts.GetSupplier());

        // The sub-sampled columns, which only plain SQL reads.
        const std::vector<Row> rows = admin_->Query(
            "SELECT t.ThreeSecondFingerprint, s.SixSecondFingerprint, t.SubSampleRate, "
            "s.SubSampleRate FROM threeseconds_data t JOIN sixseconds_data s USING (SongID) "
            "WHERE SongID = " +
            std::to_string(id));
        ASSERT_EQ(rows.size(), 1u);
        const bool thinned = kRates[rate] == 4;
        EXPECT_EQ(rows[0][0], thinned ? EveryFourthWord(three) : three);
        EXPECT_EQ(rows[0][1], thinned ? EveryFourthWord(six) : six);
        EXPECT_EQ(rows[0][2], std::to_string(kRates[rate]));
        EXPECT_EQ(rows[0][3], std::to_string(kRates[rate]));
      }
    }
  }
}

// The texts of a song that once took over its own statement in a GBK session: the quotation
// mark after 0xBF ended the literal, and the rest became the row's other values.
TEST_F(SongDatabaseTest, TextsAndStreamsCannotRewriteTheStatementInGbkSessions) {
  const std::string artist = "x\xBF', 0x494E4A4543544544, 0x41, 0x53, 20010101000000, 1) -- ";
  std::string stream = "\xBF', 0x41424344, 9, 9, 9) -- ";
  stream.resize((stream.size() + 3) / 4 * 4, ' ');
  const CUncompressedFingerprint fingerprint(
      reinterpret_cast<const uint8_t*>(stream.data()), static_cast<uint32_t>(stream.size()),
      reinterpret_cast<const uint8_t*>(stream.data()), static_cast<uint32_t>(stream.size()));
  const CSongMetaData texts(artist.c_str(), "A title", "An album", "A supplier");
  for (size_t writer = 0; writer < kBothWriters.size(); ++writer) {
    const std::unique_ptr<SongWriter> song = MakeWriter(kBothWriters[writer]);
    SCOPED_TRACE(song->Name());
    const uint64_t id = kInjectionID + writer;
    Forget({id});
    ASSERT_EQ(song->Open(kSongsDatabase, kGbkTestUser, kGbkTestPassword), 0u);
    ASSERT_EQ(song->Put(id, fingerprint, texts, 1), 0u);
    const std::string where = " WHERE SongID = " + std::to_string(id);
    const std::vector<Row> meta = admin_->Query(
        "SELECT Artist, Title, Album, Supplier, YEAR(TimeEntered) >= 2024 FROM meta_data" + where);
    ASSERT_EQ(meta.size(), 1u);
    EXPECT_EQ(meta[0], (Row{artist, "A title", "An album", "A supplier", "1"}));
    const struct {
      const char* table;
      const char* column;
      const char* blockLength;
    } rows[] = {{"threeseconds_data", "ThreeSecondFingerprint", "3"},
                {"sixseconds_data", "SixSecondFingerprint", "6"}};
    for (const auto& row : rows) {
      const std::vector<Row> data =
          admin_->Query(std::string("SELECT ") + row.column +
                        ", SubSampleRate, BlockLength, Version FROM " + row.table + where);
      ASSERT_EQ(data.size(), 1u) << row.table;
      EXPECT_EQ(data[0], (Row{stream, "1", row.blockLength, "65537"})) << row.table;
    }
  }
}

// A meta text holds at most 65,535 bytes. Even where the server's mode would cut a longer one
// and call it a success, the text is stored whole or the song not at all.
TEST_F(SongDatabaseTest, ATextIsStoredWholeOrTheSongNotAtAll) {
  const struct {
    size_t length;
    bool stored;
  } cases[] = {{65535, true}, {65536, false}, {70000, false}};
  const CUncompressedFingerprint fingerprint = MakeStreams(8, 4, 3);
  std::vector<std::unique_ptr<SongWriter>> writers;
  ProxyHandle reader;
  {
    const ServerModeChange change(*admin_, "NO_ENGINE_SUBSTITUTION", true);
    for (const WriterKind kind : kBothWriters) {
      writers.push_back(MakeWriter(kind));
      ASSERT_EQ(writers.back()->Open(kSongsDatabase), 0u) << writers.back()->Name();
    }
    ASSERT_EQ(reader.Open(), 0u);
  }
  for (size_t writer = 0; writer < writers.size(); ++writer) {
    for (size_t c = 0; c < std::size(cases); ++c) {
      SCOPED_TRACE(std::string(writers[writer]->Name()) + ", " + std::to_string(cases[c].length) +
                   " bytes");
      const uint64_t id = kLongTextID + 3 * writer + c;
      Forget({id});
      const std::string artist(cases[c].length, 'a');
      const CSongMetaData texts(artist.c_str(), "t", "a", "s");
      const uint32_t result = writers[writer]->Put(id, fingerprint, texts, 1);
      if (!cases[c].stored) {
        EXPECT_EQ(result, writers[writer]->Codes().otherError);
        EXPECT_EQ(RowCounts(id), (std::array<int, 3>{0, 0, 0}));
        continue;
      }
      ASSERT_EQ(result, 0u);
      CUncompressedFingerprint streams;
      CSongMetaData read;
      ASSERT_EQ(reader->Get(SongID(id), streams, read), 0u);
      EXPECT_EQ(std::string(read.GetArtist()), artist);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SqlModes, SongRoundTripTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sonvik::test
