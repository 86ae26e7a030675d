#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/storage/database/song_database_fixture.h"

namespace sonvik::test {
namespace {

// Song ids of this file: kFirstID + 10 x mode + 2 x writer + rate.
constexpr uint64_t kFirstID = 1000;
constexpr std::array<int32_t, 2> kRates = {1, 4};

// Every byte value, then the pairs that end or bend a quoted literal under some sql_mode.
std::string EveryByte() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  const std::string awkward[] = {
      "\\'",  "''",  "\"\"",  "\\\\", std::string("\\\0", 2), std::string("'\0", 2),
      "\\\"", "\"'", "\x1a\\"};
  for (const std::string& pair : awkward) bytes += pair;
  bytes.resize((bytes.size() + 3) / 4 * 4, '\'');
  return bytes;
}

const CSongMetaData& AwkwardTexts() {
  static const CSongMetaData texts(
      "O'Brien \\ \"the\" `band` \\' ''", "x'); DELETE FROM meta_data; -- \" OR \"1\"=\"1",
      // Latin, Cyrillic and CJK letters, and two of four bytes in UTF-8.
      "Sigur R\xc3\xb3s \xc3\x86nima \xd0\x91\xd1\x8c\xd0\xbe\xd1\x80\xd0\xba "
      "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9d\x84\x9e \xf0\x9f\x8e\xb5",
      "trailing backslash \\");
  return texts;
}

struct ModeCase {
  const char* name;
  uint64_t index;
  const char* addedMode;  // added to the server's default; empty for the default itself
};

void PrintTo(const ModeCase& mode, std::ostream* out) {
  *out << mode.name;
}

constexpr ModeCase kModes[] = {
    {"DefaultMode", 0, ""},
    {"NoBackslashEscapes", 1, "NO_BACKSLASH_ESCAPES"},
    {"AnsiQuotes", 2, "ANSI_QUOTES"},
};

// Gives new sessions the server-wide sql_mode with `added` until it goes away. A server lock
// keeps the cases of this file from overlapping. Other tests that connect meanwhile get the
// mode too, which a correct library takes in its stride.
class ServerModeChange {
 public:
  ServerModeChange(SqlSession& admin, const std::string& added) : admin_(admin) {
    EXPECT_EQ(admin_.Value("SELECT GET_LOCK('sonvik_sql_mode', 300)"), "1");
    saved_ = admin_.Value("SELECT @@GLOBAL.sql_mode").value_or("");
    if (!added.empty()) {
      admin_.Execute("SET GLOBAL sql_mode = CONCAT_WS(',', NULLIF(@@GLOBAL.sql_mode, ''), '" +
                     added + "')");
    }
    EXPECT_NE(admin_.Value("SELECT @@GLOBAL.sql_mode").value_or("").find(added), std::string::npos);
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

TEST_P(SongRoundTripTest, EveryByteAndAwkwardTextsReturnUnchanged) {
  const ModeCase& mode = GetParam();
  const uint64_t firstID = kFirstID + 10 * mode.index;
  Forget({firstID, firstID + 1, firstID + 2, firstID + 3});

  std::vector<std::unique_ptr<SongWriter>> writers;
  ProxyHandle reader;
  {
    const ServerModeChange change(*admin_, mode.addedMode);
    for (const WriterKind kind : kBothWriters) {
      writers.push_back(MakeWriter(kind));
      ASSERT_EQ(writers.back()->Open(kSongsDatabase), 0u) << writers.back()->Name();
    }
    ASSERT_EQ(reader.Open(), 0u);
  }

  const std::string three = EveryByte();
  const std::string six(three.rbegin(), three.rend());
  const CUncompressedFingerprint fingerprint(
      reinterpret_cast<const uint8_t*>(three.data()), static_cast<uint32_t>(three.size()),
      reinterpret_cast<const uint8_t*>(six.data()), static_cast<uint32_t>(six.size()));
  const CSongMetaData& texts = AwkwardTexts();
  for (size_t writer = 0; writer < writers.size(); ++writer) {
    for (size_t rate = 0; rate < kRates.size(); ++rate) {
      SCOPED_TRACE(std::string(writers[writer]->Name()) + " at rate " +
                   std::to_string(kRates[rate]));
      const uint64_t id = firstID + 2 * writer + rate;
      ASSERT_EQ(writers[writer]->Put(id, fingerprint, texts, kRates[rate]), 0u);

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

INSTANTIATE_TEST_SUITE_P(SqlModes, SongRoundTripTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sonvik::test
