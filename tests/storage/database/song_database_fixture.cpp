/*
 * Gives the database tests repeatable streams, direct row checks through an administrator's
 * session, and two adapters that put the store and the proxy behind SongWriter. MakeWriter picks
 * the adapter; a test then calls Open, Put and Close on it and compares the results with the
 * adapter's own Codes. SetUp must have succeeded before Forget or RowCounts is called without a
 * session, because both then fall back to admin_.
 */
#include "tests/storage/database/song_database_fixture.h"

#include <cstring>

#include "storage/database/song_fingerprint_database.h"
#include "storage/database/song_fingerprint_database_factory.h"
#include "storage/database/song_fingerprint_database_proxy_factory.h"

namespace sonvik::test {

namespace {

// RowCounts fills its result in this order, so {0, 0, 1} means a row in sixseconds_data alone;
// reordering the names would change what the expected arrays in the tests mean.
constexpr std::array<const char*, 3> kTables = {"meta_data", "threeseconds_data",
                                                "sixseconds_data"};

std::vector<uint8_t> Words(uint32_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(size_t{count} * 4);
  // The + 1 starts seed 0 at state 1: xorshift never leaves state 0 and would yield nothing but
  // zero words.
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    // xorshift32: every byte value turns up, zeros, quotes and backslashes among them.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    std::memcpy(&bytes[i], &state, 4);
  }
  return bytes;
}

class StoreWriter final : public SongWriter {
 public:
  StoreWriter() : store_(CreateSongFingerprintDatabase()) {}
  // The store comes from its factory and goes back through the factory's own function, not through
  // delete.
  ~StoreWriter() override { DestroySongFingerprintDatabase(store_); }
  const char* Name() const override { return "store"; }
  const WriterCodes& Codes() const override {
    // Positional, in the field order of WriterCodes. The store has kInsertFailed in both the
    // invalidRate and the otherError place, so a test that uses this table cannot tell those two
    // outcomes apart for the store.
    static constexpr WriterCodes kCodes = {
        CSongFingerprintDatabase::kNotConnected, CSongFingerprintDatabase::kConnectionFailed,
        CSongFingerprintDatabase::kInsertFailed, CSongFingerprintDatabase::kDuplicateEntry,
        CSongFingerprintDatabase::kInsertFailed};
    return kCodes;
  }
  uint32_t Open(const char* database, const char* user, const char* password) override {
    return store_->Open(database, user, password, kTestServerAddress);
  }
  uint32_t Put(uint64_t id, const CUncompressedFingerprint& fingerprint,
               const CSongMetaData& metaData, int32_t subSampleRate) override {
    CSongID songID = SongID(id);
    return store_->Put(songID, fingerprint, metaData.GetArtist(), metaData.GetTitle(),
                       metaData.GetAlbum(), metaData.GetSupplier(), false, subSampleRate);
  }
  void Close() override { store_->Close(); }

 private:
  CSongFingerprintDatabase* store_;
};

class ProxyWriter final : public SongWriter {
 public:
  const char* Name() const override { return "proxy"; }
  const WriterCodes& Codes() const override {
    static constexpr WriterCodes kCodes = {CSongFingerprintDatabaseProxy::kNotConnected,
                                           CSongFingerprintDatabaseProxy::kConnectionFailed,
                                           CSongFingerprintDatabaseProxy::kInvalidSubSampleRate,
                                           CSongFingerprintDatabaseProxy::kDuplicateEntry,
                                           CSongFingerprintDatabaseProxy::kOtherError};
    return kCodes;
  }
  uint32_t Open(const char* database, const char* user, const char* password) override {
    return proxy_->Open(database, user, password, kTestServerAddress);
  }
  uint32_t Put(uint64_t id, const CUncompressedFingerprint& fingerprint,
               const CSongMetaData& metaData, int32_t subSampleRate) override {
    return proxy_->Put(SongID(id), fingerprint, metaData, subSampleRate);
  }
  void Close() override { proxy_->Close(); }

 private:
  ProxyHandle proxy_;
};

}  // namespace

CUncompressedFingerprint MakeStreams(uint32_t threeSecondWords, uint32_t sixSecondWords,
                                     uint32_t seed) {
  const std::vector<uint8_t> three = Words(threeSecondWords, seed);
  // The shifted seed keeps the shorter stream from being a mere prefix of the longer one, so a
  // mix-up of the two shows in a comparison.
  const std::vector<uint8_t> six = Words(sixSecondWords, seed + 7919);
  return CUncompressedFingerprint(three.data(), static_cast<uint32_t>(three.size()), six.data(),
                                  static_cast<uint32_t>(six.size()));
}

std::string EveryFourthWord(const std::string& stream) {
  std::string thinned;
  // A word is kept only if its whole group of four is there: 21 words give words 0, 4, 8, 12 and
  // 16, and word 20 is dropped because 20 + 4 exceeds 21.
  for (size_t word = 0; word + 4 <= stream.size() / 4; word += 4) {
    thinned += stream.substr(word * 4, 4);
  }
  return thinned;
}

void SongDatabaseTest::SetUp() {
  // A fatal failure here makes GoogleTest skip the test body, so no test goes on with a null
  // admin_.
  ASSERT_NE(UseTestServer(), 0)
      << "the database server is not running: run these tests through ctest, whose fixture "
         "database_server starts it";
  admin_ = std::make_unique<SqlSession>(kSongsDatabase);
  ASSERT_TRUE(admin_->IsOpen());
}

void SongDatabaseTest::Forget(std::initializer_list<uint64_t> ids, SqlSession* session) {
  SqlSession& sql = session != nullptr ? *session : *admin_;
  for (const uint64_t id : ids) {
    for (const char* table : kTables) {
      sql.Execute(std::string("DELETE FROM ") + table + " WHERE SongID = " + std::to_string(id));
    }
  }
}

std::array<int, 3> SongDatabaseTest::RowCounts(uint64_t id, SqlSession* session) {
  SqlSession& sql = session != nullptr ? *session : *admin_;
  std::array<int, 3> counts{};
  for (size_t table = 0; table < kTables.size(); ++table) {
    const std::optional<std::string> count =
        sql.Value(std::string("SELECT COUNT(*) FROM ") + kTables[table] +
                  " WHERE SongID = " + std::to_string(id));
    // -1 marks a query that gave no value, so that an error is not mistaken for a song without
    // rows.
    counts[table] = count ? std::stoi(*count) : -1;
  }
  return counts;
}

ProxyHandle::ProxyHandle() : proxy_(CreateSongFingerprintDatabaseProxy()) {}

ProxyHandle::~ProxyHandle() {
  DestroySongFingerprintDatabaseProxy(proxy_);
}

uint32_t ProxyHandle::Open(const char* database, const char* user, const char* password) {
  return proxy_->Open(database, user, password, kTestServerAddress);
}

std::unique_ptr<SongWriter> MakeWriter(WriterKind kind) {
  if (kind == WriterKind::kStore) return std::make_unique<StoreWriter>();
  return std::make_unique<ProxyWriter>();
}

}  // namespace sonvik::test
