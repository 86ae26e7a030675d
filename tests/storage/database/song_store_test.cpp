/*
 * Checks a song store against a live test server: songs go in through the store or a writer and
 * come back through a separate reader or plain SQL. The handles made here connect only when Open
 * is called, so a test can also use a store that has no connection yet. The tests keep to separate
 * song ids, and where a stored row could outlast a run they remove it before storing. They share
 * the fixture's session admin_, which sees the tables without going through the code under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fingerprint/records/compressed_fingerprint.h"
#include "storage/database/song_fingerprint_database.h"
#include "storage/database/song_fingerprint_database_factory.h"
#include "storage/matching/song_fingerprint_util.h"
#include "tests/storage/database/song_database_fixture.h"

namespace sonvik::test {
namespace {

// Song ids of this file.
constexpr uint64_t kOneHourID = 2001;
// All 64 bits set, 18446744073709551615: there is no higher id left to follow it.
constexpr uint64_t kLargestID = ~0ULL;
// Sub-fingerprints of one hour of audio: 5512.5 samples a second, one every 64 (3-second
// stream) or 128 (6-second stream).
constexpr uint32_t kOneHourThreeSecondWords = 310078;
// An hour holds 3600 x 5512.5 = 19845000 samples; divided by 64 that is 310078.1 and by 128 it is
// 155039.1, both rounded down.
constexpr uint32_t kOneHourSixSecondWords = 155039;

// A store made by its factory and destroyed with it, for the length of a test.
class StoreHandle {
 public:
  StoreHandle() : store_(CreateSongFingerprintDatabase()) {}
  ~StoreHandle() { DestroySongFingerprintDatabase(store_); }
  // Two handles on one store would destroy it twice, so a handle cannot be copied.
  StoreHandle(const StoreHandle&) = delete;
  StoreHandle& operator=(const StoreHandle&) = delete;
  CSongFingerprintDatabase* operator->() const { return store_; }
  uint32_t Open(const char* database = kSongsDatabase) {
    return store_->Open(database, kTestUser, kTestPassword, kTestServerAddress);
  }

 private:
  CSongFingerprintDatabase* store_;
};

// A compressed record that owns its bytes.
struct OwnedRecord {
  CCompressedFingerprint record;
  // The bytes must come from new[] or be null. A record that points into memory owned elsewhere
  // must stay a plain CCompressedFingerprint.
  ~OwnedRecord() { delete[] record.data; }
};

using SongStoreTest = SongDatabaseTest;

TEST_F(SongStoreTest, AutomaticIdsKeepAll64BitsAndChangeOnlyOnSuccess) {
  // Automatic ids above 2^32 show whether the high half of the new id is kept.
  admin_->Execute("ALTER TABLE meta_data AUTO_INCREMENT = 4294967301");
  const std::string artist = "automatic ids of SongStoreTest";
  // The database picks the id, so rows left by an interrupted run can only be found by their
  // artist.
  for (const Row& row :
       admin_->Query("SELECT SongID FROM meta_data WHERE Artist = '" + artist + "'")) {
    Forget({std::stoull(row[0].value_or("0"))});
  }
  StoreHandle store;
  ASSERT_EQ(store.Open(), 0u);
  const CUncompressedFingerprint fingerprint = MakeStreams(40, 20, 1);

  CSongID id = SongID(7);
  // This call and the next successful one differ only in the last argument, 2 against 4. The
  // refused call must leave the caller's 7 in place; the other overwrites it with the new id.
  EXPECT_EQ(store->Put(id, fingerprint, artist.c_str(), "", "", "", true, 2),
            CSongFingerprintDatabase::kInsertFailed);
  EXPECT_EQ(ValueOf(id), 7u);
  EXPECT_EQ(store->Put(id, fingerprint, artist.c_str(), "", "", "", true, 4), 0u);
  // 4294967301 is 2^32 + 5, so an id cut to its low 32 bits would come back as a small number such
  // as 5 and fail here.
  EXPECT_GE(ValueOf(id), 4294967301u);
  EXPECT_EQ(admin_->Value("SELECT SongID FROM meta_data WHERE Artist = '" + artist + "'"),
            std::to_string(ValueOf(id)));
  EXPECT_EQ(RowCounts(ValueOf(id)), (std::array<int, 3>{1, 1, 1}));
  Forget({ValueOf(id)});
}

TEST_F(SongStoreTest, SongZeroAndTheLargestIdAreStoredAsThemselves) {
  // The largest id uses up a table's automatic ids: it has a database of its own.
  SqlSession largest(kLargestIdDatabase);
  const CUncompressedFingerprint fingerprint = MakeStreams(12, 6, 2);
  const struct {
    uint64_t id;
    const char* database;
    SqlSession* session;
  } cases[] = {{0, kSongsDatabase, admin_.get()}, {kLargestID, kLargestIdDatabase, &largest}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    for (const WriterKind kind : kBothWriters) {
      // Both writers store the same id in turn, so the rows of the writer before, or of an earlier
      // run, have to go first.
      Forget({c.id}, c.session);
      const std::unique_ptr<SongWriter> writer = MakeWriter(kind);
      ASSERT_EQ(writer->Open(c.database), 0u) << writer->Name();
      ASSERT_EQ(writer->Put(c.id, fingerprint, CSongMetaData("a", "t", "al", "s"), 1), 0u)
          << writer->Name();
      EXPECT_EQ(RowCounts(c.id, c.session), (std::array<int, 3>{1, 1, 1})) << writer->Name();
      // A new reader with its own Open shows what the database holds, not what the writer still
      // has in memory.
      ProxyHandle reader;
      ASSERT_EQ(reader.Open(c.database), 0u);
      CUncompressedFingerprint streams;
      CSongMetaData texts;
      EXPECT_EQ(reader->Get(SongID(c.id), streams, texts), 0u);
      EXPECT_EQ(streams, fingerprint);
    }
  }
  // What schema.sql warns of: after the largest id the database cannot choose one.
  StoreHandle store;
  ASSERT_EQ(store.Open(kLargestIdDatabase), 0u);
  CSongID chosen = SongID(9);
  // This relies on the loop above having left the row with the largest id in the table.
  EXPECT_EQ(store->Put(chosen, fingerprint, "a", "t", "al", "s", true, 1),
            CSongFingerprintDatabase::kInsertFailed);
  EXPECT_EQ(ValueOf(chosen), 9u);
  // The one row is the loop's last; the refused Put added none.
  EXPECT_EQ(largest.Value("SELECT COUNT(*) FROM meta_data"), "1");
}

TEST_F(SongStoreTest, CompressedFingerprintsAreDecodedFirst) {
  StoreHandle store;
  const CUncompressedFingerprint fingerprint = MakeStreams(30, 15, 3);
  OwnedRecord compressed;
  CSongFingerprintUtil::ConvertToCompressedFingerprint(fingerprint, compressed.record);
  CSongID id = SongID(2002);

  // Decoded before anything else: a valid record meets the missing connection, a bad one not.
  EXPECT_EQ(store->Put(id, compressed.record, "", "", "", "", false, 1),
            CSongFingerprintDatabase::kNotConnected);
  std::vector<uint8_t> bad(compressed.record.data,
                           compressed.record.data + compressed.record.length);
  // One flipped bit in the first byte is enough for the decoder to refuse the record.
  bad[0] ^= 1;
  // Not an OwnedRecord, because these bytes belong to the vector and must not be deleted here.
  CCompressedFingerprint badRecord;
  badRecord.data = bad.data();
  badRecord.length = static_cast<uint32_t>(bad.size());
  // Opened only now: the first Put above needed a store without a connection.
  ASSERT_EQ(store.Open(), 0u);
  EXPECT_EQ(store->Put(id, badRecord, "", "", "", "", false, 1),
            CSongFingerprintDatabase::kDecompressionFailed);
  EXPECT_EQ(RowCounts(2002), (std::array<int, 3>{0, 0, 0}));
  EXPECT_STREQ(store->GetErrorText(CSongFingerprintDatabase::kDecompressionFailed),
               "decompression of fingerprint data failed");
  EXPECT_STREQ(store->GetErrorText(CSongFingerprintDatabase::kUnexpectedDecoderResult),
               "an undefined error occurred");
  EXPECT_STREQ(store->GetErrorText(0), "function was successfull");
}

TEST_F(SongStoreTest, OneHourIsStoredAndReadBack) {
  // The id is fixed and the song stays in the table after the test, so the previous run's rows are
  // removed here.
  Forget({kOneHourID});
  const CUncompressedFingerprint fingerprint =
      MakeStreams(kOneHourThreeSecondWords, kOneHourSixSecondWords, 4);
  OwnedRecord compressed;
  CSongFingerprintUtil::ConvertToCompressedFingerprint(fingerprint, compressed.record);

  StoreHandle store;
  ASSERT_EQ(store.Open(), 0u);
  CSongID id = SongID(kOneHourID);
  ASSERT_EQ(store->Put(id, compressed.record, "one", "hour", "", "", false, 1), 0u);

  ProxyHandle reader;
  ASSERT_EQ(reader.Open(), 0u);
  CUncompressedFingerprint streams;
  CSongMetaData texts;
  ASSERT_EQ(reader->Get(id, streams, texts), 0u);
  EXPECT_TRUE(streams == fingerprint);
  const std::vector<Row> rows = admin_->Query(
      "SELECT SongLength, LENGTH(ThreeSecondFingerprint) FROM meta_data JOIN threeseconds_data "
      "USING (SongID) WHERE SongID = " +
      std::to_string(kOneHourID));
  ASSERT_EQ(rows.size(), 1u);
  // (n - 1) x 64 / 5512.5 + 2 x 1088 / 5512.5 seconds, six digits as the statement wrote it.
  EXPECT_NEAR(std::stod(rows[0][0].value_or("0")), 3600.38, 0.006);
  // Four bytes for each sub-fingerprint: 4 x 310078 = 1240312.
  EXPECT_EQ(rows[0][1], std::to_string(4 * kOneHourThreeSecondWords));
}

}  // namespace
}  // namespace sonvik::test
