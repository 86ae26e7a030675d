#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/storage/database/song_database_fixture.h"
#include "tests/support/database/own_test_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/process/run_program.h"

namespace sonvik::test {
namespace {

// Every write prepares its statements on the server, which allows only max_prepared_stmt_count
// of them at a time, for all its clients together. Changing that would fail every other test on
// the fixture's server, so each case here runs on a server of its own: the parent test starts it
// and runs the case in a child process, whose client library then takes the server's port from
// MYSQL_TCP_PORT at its first connection.

// The global variable that bounds the statements prepared on the server at one time.
constexpr char kLimit[] = "max_prepared_stmt_count";

// Sets a global variable of the server until it goes away, then puts the old value back.
class GlobalSetting {
 public:
  GlobalSetting(SqlSession& admin, const std::string& name, const std::string& value)
      : admin_(admin), name_(name) {
    saved_ = admin_.Value("SELECT @@GLOBAL." + name_).value_or("");
    Set(value);
  }
  ~GlobalSetting() { Set(saved_); }
  GlobalSetting(const GlobalSetting&) = delete;
  GlobalSetting& operator=(const GlobalSetting&) = delete;

  void Set(const std::string& value) { admin_.Execute("SET GLOBAL " + name_ + " = " + value); }

 private:
  SqlSession& admin_;
  std::string name_;
  std::string saved_;
};

// The statements prepared on the server now, by every client.
int PreparedStatements(SqlSession& admin) {
  return std::stoi(admin
                       .Value("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                              "WHERE VARIABLE_NAME = 'PREPARED_STMT_COUNT'")
                       .value_or("-1"));
}

// The cases that the parent tests run in a child process, on the parent's own server.
class OwnServerSongTest : public SongDatabaseTest {
 protected:
  void SetUp() override {
    const char* port = getenv("MYSQL_TCP_PORT");
    ASSERT_NE(port, nullptr) << "run by its parent test, which starts the server";
    admin_ = std::make_unique<SqlSession>(kSongsDatabase, std::atoi(port));
    ASSERT_TRUE(admin_->IsOpen());
  }

  const CUncompressedFingerprint fingerprint_ = MakeStreams(21, 10, 5);
  const CSongMetaData texts_{"artist", "title", "album", "supplier"};
};

// Starts a server of the test's own and runs the case `name` of OwnServerSongTest on it.
void RunOnOwnServer(const std::string& name) {
  const OwnTestServer server;
  ASSERT_NE(server.Port(), 0);
  const ProgramResult child = RunDisabledTestInChild(
      "OwnServerSongTest.DISABLED_" + name, {"MYSQL_TCP_PORT=" + std::to_string(server.Port())});
  EXPECT_EQ(child.status, 0) << child.out << child.err;
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test."), std::string::npos) << child.out;
}

TEST_F(OwnServerSongTest, DISABLED_APutThatCannotBePreparedFailsAndStoresNothing) {
  for (size_t writer = 0; writer < kBothWriters.size(); ++writer) {
    const std::unique_ptr<SongWriter> songs = MakeWriter(kBothWriters[writer]);
    SCOPED_TRACE(songs->Name());
    const uint64_t stored = 10 + writer;
    const uint64_t refused = 20 + writer;
    ASSERT_EQ(songs->Open(kSongsDatabase), 0u);
    ASSERT_EQ(songs->Put(stored, fingerprint_, texts_, 1), 0u);
    {
      GlobalSetting limit(*admin_, kLimit, "0");
      LogCapture log;
      EXPECT_EQ(songs->Put(refused, fingerprint_, texts_, 4), songs->Codes().otherError);
      EXPECT_EQ(RowCounts(refused), (std::array<int, 3>{0, 0, 0}));
      if (kBothWriters[writer] == WriterKind::kProxy) {
        EXPECT_TRUE(
            log.Contains("[E] CSongFingerprintDatabaseProxyImp::Put(): Adding MetaData failed "
                         "[an undefined error occurred]"));
      }
      // Connecting, reading and removing prepare nothing.
      ProxyHandle reader;
      ASSERT_EQ(reader.Open(), 0u);
      CUncompressedFingerprint streams;
      CSongMetaData texts;
      EXPECT_EQ(reader->Get(SongID(stored), streams, texts), 0u);
      EXPECT_TRUE(streams == fingerprint_);
      EXPECT_EQ(reader->Remove(SongID(refused)), 0u);

      // Other clients hold every statement that the server allows, then let one go.
      limit.Set("2");
      SqlSession holder(kSongsDatabase, std::atoi(getenv("MYSQL_TCP_PORT")));
      holder.Execute("PREPARE held1 FROM 'DO 1'");
      holder.Execute("PREPARE held2 FROM 'DO 2'");
      EXPECT_EQ(songs->Put(refused, fingerprint_, texts_, 4), songs->Codes().otherError);
      EXPECT_EQ(RowCounts(refused), (std::array<int, 3>{0, 0, 0}));
      holder.Execute("DEALLOCATE PREPARE held1");
      EXPECT_EQ(songs->Put(refused, fingerprint_, texts_, 4), 0u) << "one statement at a time";
      EXPECT_EQ(RowCounts(refused), (std::array<int, 3>{1, 1, 1}));
      Forget({refused});
    }
    // The same connection writes the song once the server allows statements again.
    EXPECT_EQ(songs->Put(refused, fingerprint_, texts_, 4), 0u);
    EXPECT_EQ(RowCounts(refused), (std::array<int, 3>{1, 1, 1}));
  }
}

TEST(SongServerLimits, APutThatCannotBePreparedFailsAndStoresNothing) {
  RunOnOwnServer("APutThatCannotBePreparedFailsAndStoresNothing");
}

TEST_F(OwnServerSongTest, DISABLED_NoPreparedStatementOutlivesItsCall) {
  constexpr uint64_t kRounds = 1000;
  constexpr uint64_t kFailingRoundEvery = 10;
  const int before = PreparedStatements(*admin_);
  ASSERT_GE(before, 0);
  // With room for one statement, one left behind fails the next write at once.
  const GlobalSetting limit(*admin_, kLimit, "1");

  std::vector<std::unique_ptr<SongWriter>> writers;
  for (const WriterKind kind : kBothWriters) {
    writers.push_back(MakeWriter(kind));
    ASSERT_EQ(writers.back()->Open(kSongsDatabase), 0u) << writers.back()->Name();
  }
  // Its statements cannot be prepared: the tables are missing.
  const std::unique_ptr<SongWriter> noTables = MakeWriter(WriterKind::kStore);
  ASSERT_EQ(noTables->Open(kNoTablesDatabase), 0u);
  ProxyHandle reader;
  ASSERT_EQ(reader.Open(), 0u);

  CUncompressedFingerprint streams;
  CSongMetaData texts;
  for (uint64_t round = 0; round < kRounds; ++round) {
    const int32_t rate = round % 2 == 0 ? 1 : 4;
    for (size_t writer = 0; writer < writers.size(); ++writer) {
      const uint64_t id = 2 * round + writer;
      ASSERT_EQ(writers[writer]->Put(id, fingerprint_, texts_, rate), 0u)
          << writers[writer]->Name() << ", round " << round;
      ASSERT_EQ(reader->Get(SongID(id), streams, texts), 0u) << "round " << round;
      if (round % kFailingRoundEvery != 0) continue;
      // Failures on the way: a duplicate fails its first statement when it runs, the other
      // database when it is prepared.
      ASSERT_EQ(writers[writer]->Put(id, fingerprint_, texts_, rate),
                writers[writer]->Codes().duplicateEntry)
          << writers[writer]->Name() << ", round " << round;
      ASSERT_EQ(noTables->Put(id, fingerprint_, texts_, rate), noTables->Codes().otherError)
          << "round " << round;
    }
  }
  EXPECT_TRUE(streams == fingerprint_);
  // Every connection is still open.
  EXPECT_EQ(PreparedStatements(*admin_), before);
}

TEST(SongServerLimits, NoPreparedStatementOutlivesItsCall) {
  RunOnOwnServer("NoPreparedStatementOutlivesItsCall");
}

}  // namespace
}  // namespace sonvik::test
