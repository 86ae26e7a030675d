#pragma once

#include <cstdint>

namespace sonvik {

struct CSongID;

/// Fingerprints audio and stores the result in the song fingerprint database in one go: Start,
/// Write the PCM audio, then FinishAndStore, which ends the stream and writes the song with its
/// two raw streams. Made by CreateSongFingerprintDatabaseGenerator and freed by
/// DestroySongFingerprintDatabaseGenerator. The generator's and the store's codes are translated
/// into the one table below. One object serves one thread at a time.
class CSongFingerprintDatabaseGenerator {
 public:
  static constexpr uint32_t kSuccess = 0;
  static constexpr uint32_t kFormatRefused = 1;   ///< the generator refused the audio
  static constexpr uint32_t kNotStarted = 2;      ///< no stream runs: Start first
  static constexpr uint32_t kAlreadyStarted = 3;  ///< Start while a stream runs
  static constexpr uint32_t kNotConnected = 5;
  static constexpr uint32_t kConnectionFailed = 6;
  /// A statement failed, the sub-sample rate is neither 1 nor 4, or memory ran out.
  static constexpr uint32_t kInsertFailed = 7;
  static constexpr uint32_t kDuplicateFieldName = 8;  ///< server error 1060
  static constexpr uint32_t kDuplicateKeyName = 9;    ///< server error 1061
  static constexpr uint32_t kDuplicateEntry = 10;     ///< server error 1062: the song is stored
  static constexpr uint32_t kWrongField = 11;         ///< server error 1063
  /// Any other code of the generator or the store. It has no text of its own.
  static constexpr uint32_t kOtherError = 12;

  virtual ~CSongFingerprintDatabaseGenerator() = default;

  /// Begins a stream. kAlreadyStarted when one runs.
  virtual uint32_t Start() = 0;

  /// Ends the stream (whatever happens to the store after that) and stores the fingerprint:
  /// connects as CSongFingerprintDatabase::Open does with the four connection arguments, writes
  /// the song as CSongFingerprintDatabase::Put does with `songID`, the four texts, `autoId` and
  /// `subSampleRate`, and closes the connection. `*silencePercentage` (when the pointer is not
  /// null) receives the fingerprint's share of silent frames, or -1 when there was no stream.
  /// Returns the first failure: kNotStarted without a stream (nothing is connected), then the
  /// store's codes translated. After a failed write the connection stays open until the next
  /// FinishAndStore or the object's destruction. A new stream needs Start and its audio again.
  virtual uint32_t FinishAndStore(const char* databaseName, const char* databaseUser,
                                  const char* databasePassword, const char* databaseAddress,
                                  CSongID& songID, const char* artist, const char* title,
                                  const char* album, const char* supplier, bool autoId,
                                  int32_t* silencePercentage, int32_t subSampleRate) = 0;

  /// Feeds audio to the stream, as CFingerprintGenerator::Write does with the same arguments.
  virtual uint32_t Write(const void* pcm, uint32_t frames, uint32_t sampleRate,
                         uint32_t bitsPerSample, uint32_t channels, uint32_t format) = 0;

  /// A static text for any code; "an undefined error occurred" for kOtherError and codes outside
  /// the table.
  virtual const char* GetErrorText(uint32_t code) = 0;
};

}  // namespace sonvik
