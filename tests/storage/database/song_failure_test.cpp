/*
 * Drives the store and the proxy through failures: a duplicate in the last insert, a refused rate,
 * a bad login, missing tables, killed connections and rows that never arrive. The cases that loop
 * over kBothWriters make a new writer in each pass, clear its id with Forget, provoke the failure
 * and compare the result with the writer's own Codes. Row checks go through the administrator's
 * session, so they do not depend on the connection under test. The log texts checked are those of
 * the proxy.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "storage/database/database_connection.h"
#include "storage/database/song_fingerprint_database_proxy.h"
#include "storage/database/song_statement_builder.h"
#include "tests/storage/database/song_database_fixture.h"
#include "tests/support/log_capture.h"

namespace sonvik::test {
namespace {

// Song ids of this file: kFirstID + 10 x case + writer.
constexpr uint64_t kFirstID = 3000;

// The connections of `user` on the server, once the count is `awaited` or a few seconds have
// passed: a connection that a client closed leaves the server's list a moment later.
int ConnectionsOf(SqlSession& admin, const std::string& user, int awaited) {
  const std::string count =
      "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" + user + "'";
  int connections = -1;
  // The first query runs at once and each later one waits 50 ms, so the sleeps add up to at most
  // 99 x 50 ms = 4.95 s. If the count never settles, the last one seen is returned and the
  // caller's comparison fails; -1 means that the query gave no value.
  for (int attempt = 0; attempt < 100 && connections != awaited; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    connections = std::stoi(admin.Value(count).value_or("-1"));
  }
  return connections;
}

// Each case of this file runs for both writers; the writer is the last digit of its song ids.
class SongFailureTest : public SongDatabaseTest {
 protected:
  // Case 3 with writer 1 gives 3000 + 30 + 1 = 3031. The step of 10 keeps the ids of the cases
  // apart for up to ten writers.
  static uint64_t IdOf(uint64_t test, size_t writer) { return kFirstID + 10 * test + writer; }

  // 21 and 10 words make streams of 84 and 40 bytes; a length check below relies on the 84.
  const CUncompressedFingerprint fingerprint_ = MakeStreams(21, 10, 5);
  const CSongMetaData texts_{"artist", "title", "album", "supplier"};
};

// Put writes to three tables, and a failure in the last one must undo the other two. The stray row
// has to go in after Forget, which would delete it, and before Put.
TEST_F(SongFailureTest, AFailingThirdInsertLeavesNoRowAndTheRetrySucceeds) {
  for (size_t writer = 0; writer < kBothWriters.size(); ++writer) {
    const std::unique_ptr<SongWriter> songs = MakeWriter(kBothWriters[writer]);
    SCOPED_TRACE(songs->Name());
    const uint64_t id = IdOf(0, writer);
    Forget({id});
    // A stray 6-second row makes the last insert fail as a duplicate.
    admin_->Execute("INSERT INTO sixseconds_data VALUES (" + std::to_string(id) +
                    ", '', '', 1, 6, 65537)");
    ASSERT_EQ(songs->Open(kSongsDatabase), 0u);
    LogCapture log;
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 4), songs->Codes().duplicateEntry);
    // The remaining 1 is the stray row itself; a write that was not undone would show as {1, 1,
    // 1}.
    EXPECT_EQ(RowCounts(id), (std::array<int, 3>{0, 0, 1}));
    if (kBothWriters[writer] == WriterKind::kProxy) {
      EXPECT_TRUE(log.Contains("[E] CSongFingerprintDatabaseProxyImp::AddFingerprintData( " +
                               std::to_string(id) +
                               " ): adding 6 seconds fingerprintdata failed [duplicate entry]"));
      EXPECT_TRUE(
          log.Contains("[E] CSongFingerprintDatabaseProxyImp::Put(): Adding FingerprintData failed "
                       "[duplicate entry]"));
    }
    admin_->Execute("DELETE FROM sixseconds_data WHERE SongID = " + std::to_string(id));
    // Runs on the connection that saw the failure, without a new Open, so the failed Put must have
    // left that connection usable.
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 4), 0u);
    EXPECT_EQ(RowCounts(id), (std::array<int, 3>{1, 1, 1}));
  }
}

TEST_F(SongFailureTest, ARefusedRateOrADuplicateChangesNothing) {
  for (size_t writer = 0; writer < kBothWriters.size(); ++writer) {
    const std::unique_ptr<SongWriter> songs = MakeWriter(kBothWriters[writer]);
    SCOPED_TRACE(songs->Name());
    const uint64_t id = IdOf(1, writer);
    Forget({id});
    ASSERT_EQ(songs->Open(kSongsDatabase), 0u);
    LogCapture log;
    // Rate 2 is refused although the connection is open. The same id is then accepted at rate 1,
    // which also shows that the refusal left nothing behind to collide with.
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 2), songs->Codes().invalidRate);
    EXPECT_EQ(RowCounts(id), (std::array<int, 3>{0, 0, 0}));
    ASSERT_EQ(songs->Put(id, fingerprint_, texts_, 1), 0u);
    // This 3-second stream has only 3 words, so the length read below would be 12 instead of 84 if
    // it had replaced the first song's.
    EXPECT_EQ(songs->Put(id, MakeStreams(3, 3, 6), texts_, 1), songs->Codes().duplicateEntry);
    // The stored song is the first one, whole.
    EXPECT_EQ(RowCounts(id), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(admin_->Value("SELECT LENGTH(ThreeSecondFingerprint) FROM threeseconds_data WHERE "
                            "SongID = " +
                            std::to_string(id)),
              "84");
    if (kBothWriters[writer] == WriterKind::kProxy) {
      EXPECT_TRUE(log.Contains(
          "[E] CSongFingerprintDatabaseProxyImp::AddFingerprintData() failed because of "
          "invalid subSampleRate"));
      EXPECT_TRUE(
          log.Contains("[E] CSongFingerprintDatabaseProxyImp::Put(): Adding FingerprintData failed "
                       "[inserting the record into the MySQL database failed]"));
      EXPECT_TRUE(log.Contains(
          "[E] CSongFingerprintDatabaseProxyImp::Put(): Adding MetaData failed [duplicate "
          "entry]"));
    }
  }
}

TEST_F(SongFailureTest, ConnectionFailuresGiveTheirCodesAndOpenWorksAgain) {
  constexpr char kWrongPassword[] = "wrong-password-4d1a";
  // Lives outside the loop so that the password check at the end covers the lines logged for both
  // writers.
  LogCapture log;
  for (size_t writer = 0; writer < kBothWriters.size(); ++writer) {
    const std::unique_ptr<SongWriter> songs = MakeWriter(kBothWriters[writer]);
    SCOPED_TRACE(songs->Name());
    const WriterCodes& codes = songs->Codes();
    const uint64_t id = IdOf(2, writer);
    Forget({id});

    // Put is tried in each state: never opened, after a refused login, without the tables,
    // connected, and closed. A refused login leaves the writer not connected, whereas missing
    // tables surface only when Put runs a statement, since Open succeeds without them.
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 1), codes.notConnected);
    EXPECT_EQ(songs->Open(kSongsDatabase, kTestUser, kWrongPassword), codes.connectionFailed);
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 1), codes.notConnected);
    // A database without the tables.
    ASSERT_EQ(songs->Open(kNoTablesDatabase), 0u);
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 1), codes.otherError);
    ASSERT_EQ(songs->Open(kSongsDatabase), 0u);
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 1), 0u);
    songs->Close();
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 1), codes.notConnected);
  }
  EXPECT_TRUE(
      log.Contains("[E] CSongFingerprintDatabaseProxyImp::Open(): Connecting to MySQL "
                   "failed"));
  EXPECT_TRUE(
      log.Contains("[E] CSongFingerprintDatabaseProxyImp::Put(): Adding MetaData failed "
                   "[an undefined error occurred]"));
  EXPECT_TRUE(
      log.Contains("[T] CSongFingerprintDatabaseProxyImp::Open(databaseName = "
                   "sonvik_songs, databaseUser = sonvik, databaseAddress = 127.0.0.1)"));
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(kWrongPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(kTestPassword), std::string::npos) << line;
  }
}

TEST_F(SongFailureTest, AConnectionKilledBetweenCallsFailsUntilTheNextOpen) {
  // An account of this test alone, so that killing its connections touches no other test.
  constexpr char kKilledUser[] = "sonvik_killed";
  // The account stays on the server after the test, so a later run against the same server must
  // accept that it exists.
  admin_->Execute(std::string("CREATE USER IF NOT EXISTS '") + kKilledUser +
                  "'@'127.0.0.1' IDENTIFIED BY '" + kTestPassword + "'");
  admin_->Execute(std::string("GRANT SELECT, INSERT, DELETE ON ") + kSongsDatabase + ".* TO '" +
                  kKilledUser + "'@'127.0.0.1'");
  const std::string kill = std::string("KILL USER '") + kKilledUser + "'@'127.0.0.1'";
  for (size_t writer = 0; writer < kBothWriters.size(); ++writer) {
    const std::unique_ptr<SongWriter> songs = MakeWriter(kBothWriters[writer]);
    SCOPED_TRACE(songs->Name());
    const uint64_t id = IdOf(3, writer);
    Forget({id});
    ASSERT_EQ(songs->Open(kSongsDatabase, kKilledUser), 0u);
    // Opens again while the first connection is still up. The count has to come back to 1, and the
    // wait in ConnectionsOf covers the server's delay in dropping the closed one.
    ASSERT_EQ(songs->Open(kSongsDatabase, kKilledUser), 0u);
    EXPECT_EQ(ConnectionsOf(*admin_, kKilledUser, 1), 1) << "a second Open closes the first";
    admin_->Execute(kill);
    // The writer learns of the loss only when a statement fails, hence otherError and not
    // notConnected. A writer that silently reconnected would make this Put succeed and fail the
    // test.
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 1), songs->Codes().otherError);
    EXPECT_EQ(RowCounts(id), (std::array<int, 3>{0, 0, 0}));
    ASSERT_EQ(songs->Open(kSongsDatabase, kKilledUser), 0u);
    EXPECT_EQ(songs->Put(id, fingerprint_, texts_, 1), 0u);
  }

  // The proxy's reads and removals too.
  ProxyHandle proxy;
  // The last pass of the loop stored id 3031 through the proxy, and the final Get here reads that
  // song, so this part depends on the loop having run to its end.
  ASSERT_EQ(proxy->Open(kSongsDatabase, kKilledUser, kTestPassword, kTestServerAddress), 0u);
  admin_->Execute(kill);
  CUncompressedFingerprint streams;
  CSongMetaData texts;
  EXPECT_EQ(proxy->Get(SongID(IdOf(3, 1)), streams, texts),
            CSongFingerprintDatabaseProxy::kOtherError);
  // Had this Remove taken effect, the Get after the next Open would not find the song.
  EXPECT_EQ(proxy->Remove(SongID(IdOf(3, 1))), CSongFingerprintDatabaseProxy::kOtherError);
  ASSERT_EQ(proxy->Open(kSongsDatabase, kKilledUser, kTestPassword, kTestServerAddress), 0u);
  EXPECT_EQ(proxy->Get(SongID(IdOf(3, 1)), streams, texts), 0u);
  EXPECT_TRUE(streams == fingerprint_);
}

TEST_F(SongFailureTest, ASelectWhoseRowsNeverComeGivesOtherError) {
  // A database of this test alone, whose 3-second table is a view that kills the reading
  // connection as its first row is made: the SELECT itself succeeds, and the connection is lost
  // before the result set has come.
  constexpr char kLostRowsDatabase[] = "sonvik_lost_rows";
  // The database belongs to this test, so the id cannot meet those in the shared songs database,
  // and CREATE OR REPLACE does the clearing that Forget does elsewhere.
  constexpr uint64_t kID = 7;
  admin_->Execute(std::string("CREATE DATABASE IF NOT EXISTS ") + kLostRowsDatabase);
  SqlSession lost(kLostRowsDatabase);
  lost.Execute(
      "CREATE OR REPLACE TABLE meta_data (SongID BIGINT UNSIGNED NOT NULL PRIMARY KEY, Artist "
      "BLOB, Title BLOB, Album BLOB, Supplier BLOB)");
  // Get reads the texts before the streams, so meta_data needs an ordinary row for the call to get
  // as far as the view.
  lost.Execute("INSERT INTO meta_data VALUES (" + std::to_string(kID) + ", 'a', 't', 'al', 's')");
  lost.Execute("CREATE OR REPLACE TABLE song_ids (SongID BIGINT UNSIGNED NOT NULL)");
  lost.Execute("INSERT INTO song_ids VALUES (" + std::to_string(kID) + ")");
  lost.Execute(
      "CREATE OR REPLACE FUNCTION lose_connection() RETURNS LONGBLOB NOT DETERMINISTIC BEGIN KILL "
      "CONNECTION CONNECTION_ID(); RETURN ''; END");
  // With SQL SECURITY DEFINER the view runs with its creator's rights, so the test account is
  // granted no more than SELECT. The column carries the name that the proxy selects; with another
  // name the statement itself would fail, and the test would take a different error path.
  lost.Execute(
      "CREATE OR REPLACE SQL SECURITY DEFINER VIEW threeseconds_data AS SELECT SongID, "
      "lose_connection() AS ThreeSecondFingerprintNoSubSampling FROM song_ids");
  lost.Execute(std::string("GRANT SELECT ON ") + kLostRowsDatabase + ".* TO '" + kTestUser +
               "'@'127.0.0.1'");

  // The proxy's own SELECT succeeds: what fails is the reading of its rows.
  CDatabaseConnection connection;
  ASSERT_EQ(connection.Open(kLostRowsDatabase, kTestUser, kTestPassword, kTestServerAddress),
            ConnectionOpenResult::kOpened);
  CSongStatementBuilder statements;
  EXPECT_EQ(
      connection.Execute(statements.SelectFingerprintData(SongTable::kThreeSeconds, SongID(kID))),
      kMysqlNoError);

  ProxyHandle proxy;
  ASSERT_EQ(proxy.Open(kLostRowsDatabase), 0u);
  LogCapture log;
  // Starts filled, so that the comparison with an empty fingerprint proves that the failed Get
  // cleared it and did not just leave it alone.
  CUncompressedFingerprint streams = MakeStreams(3, 3, 1);
  CSongMetaData texts;
  EXPECT_EQ(proxy->Get(SongID(kID), streams, texts), CSongFingerprintDatabaseProxy::kOtherError);
  EXPECT_STREQ(texts.GetArtist(), "a") << "what was read before the failure stays";
  EXPECT_EQ(streams, CUncompressedFingerprint());
  EXPECT_TRUE(
      log.Contains("[E] CSongFingerprintDatabaseProxyImp::GetFingerprintData( 7 ): retrieving 3 "
                   "seconds fingerprintdata failed [an undefined error occurred]"));

  // A statement that has no result set at all, where the client library names no error.
  ASSERT_EQ(connection.Open(kLostRowsDatabase, kTestUser, kTestPassword, kTestServerAddress),
            ConnectionOpenResult::kOpened);
  // Starts with one column, so that an empty row afterwards shows that SelectFirstRow cleared it.
  SqlRow row{std::nullopt};
  EXPECT_EQ(connection.SelectFirstRow("DO 0", row), kMysqlUnknownClientError);
  EXPECT_TRUE(row.empty());
}

}  // namespace
}  // namespace sonvik::test
