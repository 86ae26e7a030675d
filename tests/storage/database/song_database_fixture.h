#pragma once

// What the song database tests share: the fixture that finds the server, songs to store, and the
// store and the proxy behind one face for the cases that hold for both writers.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fingerprint/records/song_meta_data.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/blocks/song_id.h"
#include "storage/database/song_fingerprint_database_proxy.h"
#include "tests/storage/database/sql_session.h"
#include "tests/support/database/test_server.h"

namespace sonvik::test {

inline CSongID SongID(uint64_t value) {
  CSongID id;
  id.Set(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32));
  return id;
}

inline uint64_t ValueOf(const CSongID& id) {
  return (uint64_t{id.high} << 32) | id.low;
}

/// A stream's bytes as a text, for comparisons and hexadecimal literals.
inline std::string BytesOf(const uint8_t* data, uint32_t length) {
  return length == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), length);
}

/// Streams of `threeSecondWords` and `sixSecondWords` deterministic words of every bit pattern.
CUncompressedFingerprint MakeStreams(uint32_t threeSecondWords, uint32_t sixSecondWords,
                                     uint32_t seed);

/// Words 0, 4, 8, ... of a stream, as its sub-sampled column holds them at rate 4.
std::string EveryFourthWord(const std::string& stream);

/// Every test of the server: fails (does not skip) when the fixture's server is not running, and
/// opens the administrator's session on the shared songs database.
class SongDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;

  /// Deletes every row of these songs, so that the test starts without them (a database is
  /// shared by all runs of the tests against one server).
  void Forget(std::initializer_list<uint64_t> ids, SqlSession* session = nullptr);

  /// The number of rows of song `id` in meta_data, threeseconds_data and sixseconds_data.
  std::array<int, 3> RowCounts(uint64_t id, SqlSession* session = nullptr);

  std::unique_ptr<SqlSession> admin_;
};

/// A proxy made by its factory and destroyed with it, for the length of a test.
class ProxyHandle {
 public:
  ProxyHandle();
  ~ProxyHandle();
  ProxyHandle(const ProxyHandle&) = delete;
  ProxyHandle& operator=(const ProxyHandle&) = delete;
  CSongFingerprintDatabaseProxy* operator->() const { return proxy_; }
  CSongFingerprintDatabaseProxy& operator*() const { return *proxy_; }

  /// Opens the account's connection to `database`.
  uint32_t Open(const char* database = kSongsDatabase, const char* user = kTestUser,
                const char* password = kTestPassword);

 private:
  CSongFingerprintDatabaseProxy* proxy_;
};

/// The codes by which a writer reports the outcomes that both writers know.
struct WriterCodes {
  uint32_t notConnected;
  uint32_t connectionFailed;
  uint32_t invalidRate;
  uint32_t duplicateEntry;
  uint32_t otherError;
};

/// The store or the proxy, writing a song the same way.
class SongWriter {
 public:
  virtual ~SongWriter() = default;
  virtual const char* Name() const = 0;
  virtual const WriterCodes& Codes() const = 0;
  virtual uint32_t Open(const char* database, const char* user = kTestUser,
                        const char* password = kTestPassword) = 0;
  virtual uint32_t Put(uint64_t id, const CUncompressedFingerprint& fingerprint,
                       const CSongMetaData& metaData, int32_t subSampleRate) = 0;
  virtual void Close() = 0;
};

enum class WriterKind { kStore, kProxy };
inline constexpr std::array<WriterKind, 2> kBothWriters = {WriterKind::kStore, WriterKind::kProxy};

std::unique_ptr<SongWriter> MakeWriter(WriterKind kind);

}  // namespace sonvik::test
