/*
 * Runs the song proxy against the test database and compares its return codes with the output
 * objects, the captured log lines and the row counts of three tables. The fixture opens the
 * connection before each of its tests, and those tests pass their ids to Forget first, so that
 * rows of an earlier run cannot decide the result. The last test works without the fixture: it
 * takes a proxy from the factory, leaves it unconnected and destroys it.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/database/song_fingerprint_database_proxy.h"
#include "storage/database/song_fingerprint_database_proxy_factory.h"
#include "tests/storage/database/song_database_fixture.h"
#include "tests/support/log_capture.h"

namespace sonvik::test {
namespace {

// Song ids of this file.
constexpr uint64_t kUnknownID = 4001;
constexpr uint64_t kMetaOnlyID = 4002;
constexpr uint64_t kNullTextsID = 4003;
// Spelled three ways below: written as 00042, read as 42 and removed as 042, all reaching the same
// rows.
constexpr uint64_t kTextID = 42;

class SongProxyTest : public SongDatabaseTest {
 protected:
  void SetUp() override {
    SongDatabaseTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
    // unopened proxy.
    ASSERT_EQ(proxy_.Open(), 0u);
  }

  ProxyHandle proxy_;
};

TEST_F(SongProxyTest, SongsThatAreNotStoredAreNotFoundAndRemoveWithoutFailure) {
  Forget({kUnknownID, kMetaOnlyID});
  admin_->Execute("INSERT INTO meta_data VALUES (" + std::to_string(kMetaOnlyID) +
                  ", 'a', NULL, 'al', 's', '2024-03-05 07:08:09', 1)");
  LogCapture log;
  // Both objects start out filled, to show what a failed Get does to them: it empties the streams
  // but leaves the texts alone when there is no meta row.
  CUncompressedFingerprint streams = MakeStreams(4, 4, 7);
  CSongMetaData texts("kept", "kept", "kept", "kept");
  EXPECT_EQ(proxy_->Get(SongID(kUnknownID), streams, texts),
            CSongFingerprintDatabaseProxy::kEntryNotFound);
  EXPECT_STREQ(texts.GetArtist(), "kept");
  EXPECT_EQ(streams, CUncompressedFingerprint());
  EXPECT_TRUE(log.Contains("[E] specified entry does not exist"));

  // A meta row alone: its texts are read, NULL as a null text, and still no song.
  EXPECT_EQ(proxy_->Get(SongID(kMetaOnlyID), streams, texts),
            CSongFingerprintDatabaseProxy::kEntryNotFound);
  // The texts are overwritten although Get reported kEntryNotFound, so a caller has to go by the
  // return code, not by the texts.
  EXPECT_STREQ(texts.GetArtist(), "a");
  EXPECT_EQ(texts.GetTitle(), nullptr);
  EXPECT_STREQ(texts.GetSupplier(), "s");

  EXPECT_EQ(proxy_->Remove(SongID(kUnknownID)), 0u);
  EXPECT_TRUE(log.Contains("[T] CSongFingerprintDatabaseProxyImp::RemoveFingerprintData( " +
                           std::to_string(kUnknownID) + " )"));
  EXPECT_EQ(proxy_->Remove(SongID(kMetaOnlyID)), 0u);
  EXPECT_EQ(RowCounts(kMetaOnlyID), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(SongProxyTest, SongsAreAddressedByTheirDecimalText) {
  Forget({kTextID});
  const CUncompressedFingerprint fingerprint = MakeStreams(9, 5, 8);
  const CSongMetaData texts("a", "t", "al", "s");
  ASSERT_EQ(proxy_->Put("00042", fingerprint, texts, 4), 0u);
  CUncompressedFingerprint streams;
  CSongMetaData read;
  EXPECT_EQ(proxy_->Get("42", streams, read), 0u);
  EXPECT_EQ(streams, fingerprint);

  // Texts that are no id end the operation before anything is sent.
  LogCapture log;
  // The last number is 2^64, one more than a 64-bit id can hold. The cast gives the list a single
  // element type, which a bare nullptr would prevent.
  for (const char* refused :
       {"", "42a", "-1", " 42", "18446744073709551616", (const char*)nullptr}) {
    SCOPED_TRACE(refused != nullptr ? refused : "(null)");
    EXPECT_EQ(proxy_->Put(refused, fingerprint, texts, 4),
              CSongFingerprintDatabaseProxy::kInvalidSongID);
    EXPECT_EQ(proxy_->Get(refused, streams, read), CSongFingerprintDatabaseProxy::kInvalidSongID);
    EXPECT_EQ(proxy_->Remove(refused), CSongFingerprintDatabaseProxy::kInvalidSongID);
  }
  // The capture began after the successful Put and Get, so a trace line found here could only come
  // from a refused call.
  EXPECT_FALSE(log.Contains("[T]"));
  EXPECT_TRUE(
      log.Contains("[E] CSongFingerprintDatabaseProxyImp::Remove(): the song id is not "
                   "a decimal number"));
  // Had "42a" or " 42" been read as 42, Remove would have deleted these rows.
  EXPECT_EQ(RowCounts(kTextID), (std::array<int, 3>{1, 1, 1}));

  EXPECT_EQ(proxy_->Remove("042"), 0u);
  EXPECT_EQ(RowCounts(kTextID), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(SongProxyTest, NullTextsAreWrittenEmpty) {
  Forget({kNullTextsID});
  ASSERT_EQ(proxy_->Put(SongID(kNullTextsID), MakeStreams(2, 1, 9),
                        CSongMetaData(nullptr, "t", nullptr, nullptr), 1),
            0u);
  CUncompressedFingerprint streams;
  CSongMetaData read;
  ASSERT_EQ(proxy_->Get(SongID(kNullTextsID), streams, read), 0u);
  EXPECT_STREQ(read.GetArtist(), "");
  EXPECT_STREQ(read.GetTitle(), "t");
}

TEST(SongProxyLifeTest, TraceLinesAndDestroy) {
  LogCapture log;
  CSongFingerprintDatabaseProxy* proxy = CreateSongFingerprintDatabaseProxy();
  ASSERT_NE(proxy, nullptr);
  CSongID id;
  // The trace line prints the second argument first and as a signed number: 0xFFFFFFFF shows up as
  // -1, then 5.
  id.Set(5, 0xFFFFFFFFu);
  CUncompressedFingerprint streams;
  CSongMetaData texts;
  EXPECT_EQ(proxy->Put(id, streams, texts, 1), CSongFingerprintDatabaseProxy::kNotConnected);
  EXPECT_TRUE(log.Contains("[T] CSongFingerprintDatabaseProxyImp::Put( songID = -1,5 )"));
  EXPECT_TRUE(log.Contains("[E] CSongFingerprintDatabaseProxyImp::Put(): Not connected to MySQL"));
  // Get and Remove report a missing connection without a line.
  const size_t lines = log.Lines().size();
  EXPECT_EQ(proxy->Get(id, streams, texts), CSongFingerprintDatabaseProxy::kNotConnected);
  EXPECT_EQ(proxy->Remove(id), CSongFingerprintDatabaseProxy::kNotConnected);
  EXPECT_EQ(log.Lines().size(), lines);
  EXPECT_STREQ(proxy->GetErrorText(CSongFingerprintDatabaseProxy::kOtherError),
               "an undefined error occurred");
  EXPECT_STREQ(proxy->GetErrorText(CSongFingerprintDatabaseProxy::kDuplicateEntry),
               "duplicate entry");

  // The pointer is passed by reference and set to null, which makes the second call below a call
  // on null that changes nothing.
  DestroySongFingerprintDatabaseProxy(proxy);
  EXPECT_EQ(proxy, nullptr);
  EXPECT_TRUE(log.Contains("[T] CSongFingerprintDatabaseProxyImp::Close()"));
  DestroySongFingerprintDatabaseProxy(proxy);
  EXPECT_EQ(proxy, nullptr);
}

}  // namespace
}  // namespace sonvik::test
