/*
 * Runs PCM audio through a fingerprint generator and writes the finished fingerprint to the
 * database as one song. Start and Write touch the generator alone; FinishAndStore takes the
 * fingerprint out of it, then opens the store, puts the song and closes, stopping at the first
 * failure. The two members number their codes differently, so their results pass through one of
 * two mapping functions before they reach the caller.
 */
#include "storage/database/song_fingerprint_database_generator_imp.h"

#include <array>

#include "fingerprint/fingerprint_generator_imp.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "storage/database/song_fingerprint_database_imp.h"
#include "storage/error_text.h"

namespace sonvik {

namespace {

// Indexed by code, so the order must follow the constants of the interface. The null entry at 4, a
// code without a constant, keeps kNotConnected at index 5.
constexpr std::array<const char*, 12> kErrorTexts = {
    "Success",
    "format of audio provided is not supported",
    "fingerprinting not started; call Start()",
    "fingerprinting already started; call has no effect",
    nullptr,
    "not connected to the MySQL database",
    "connection to the MySQL database failed",
    "inserting the record into the MySQL database failed",
    "duplicate fieldname in query",
    "duplicate keyname in query",
    "duplicate entry in query",
    "wrong field specified in query",
};

}  // namespace

CSongFingerprintDatabaseGeneratorImp::CSongFingerprintDatabaseGeneratorImp()
    : generator_(std::make_unique<CFingerprintGeneratorImp>()),
      database_(std::make_unique<CSongFingerprintDatabaseImp>()) {}

// The header only forward-declares both member types, so the destructor has to be defined here,
// where they are complete. The explicit resets destroy the generator first; implicit member
// destruction would run in reverse order of declaration and take the store first.
CSongFingerprintDatabaseGeneratorImp::~CSongFingerprintDatabaseGeneratorImp() {
  generator_.reset();
  database_.reset();
}

uint32_t CSongFingerprintDatabaseGeneratorImp::Start() {
  return MapGeneratorResult(generator_->Start());
}

uint32_t CSongFingerprintDatabaseGeneratorImp::Write(const void* pcm, uint32_t frames,
                                                     uint32_t sampleRate, uint32_t bitsPerSample,
                                                     uint32_t channels, uint32_t format) {
  return MapGeneratorResult(
      generator_->Write(pcm, frames, sampleRate, bitsPerSample, channels, format));
}

uint32_t CSongFingerprintDatabaseGeneratorImp::FinishAndStore(
    const char* databaseName, const char* databaseUser, const char* databasePassword,
    const char* databaseAddress, CSongID& songID, const char* artist, const char* title,
    const char* album, const char* supplier, bool autoId, int32_t* silencePercentage,
    int32_t subSampleRate) {
  if (silencePercentage != nullptr) *silencePercentage = CUncompressedFingerprint::kUnknownSilence;
  CUncompressedFingerprint fingerprint;
  const int32_t generated = generator_->GetUncompressedFingerprint(fingerprint);
  if (silencePercentage != nullptr) *silencePercentage = fingerprint.GetSilencePercentage();
  // Without a stream this returns before Open, so a connection left by an earlier failed write
  // stays as it is.
  if (const uint32_t result = MapGeneratorResult(generated); result != kSuccess) return result;
  uint32_t result = MapDatabaseResult(
      database_->Open(databaseName, databaseUser, databasePassword, databaseAddress));
  if (result != kSuccess) return result;
  result = MapDatabaseResult(
      database_->Put(songID, fingerprint, artist, title, album, supplier, autoId, subSampleRate));
  // Returning here skips Close; the Open of the next call closes the connection that is left.
  if (result != kSuccess) return result;
  return MapDatabaseResult(database_->Close());
}

const char* CSongFingerprintDatabaseGeneratorImp::GetErrorText(uint32_t code) {
  return ErrorTextOf(kErrorTexts, code);
}

uint32_t CSongFingerprintDatabaseGeneratorImp::MapGeneratorResult(int32_t code) {
  switch (code) {
    case kGeneratorOk:
      return kSuccess;
    case kGeneratorFormatRefused:
      return kFormatRefused;
    case kGeneratorNotStarted:
      return kNotStarted;
    case kGeneratorAlreadyStarted:
      return kAlreadyStarted;
    default:
      return kOtherError;
  }
}

// The same number means different things in the two tables: the store's kDuplicateEntry is 7 and
// must become 10, since 7 here is kInsertFailed. The store's decoder codes, 9 and 10, fall to the
// default; only the Put for compressed records returns them, and this class does not call it.
uint32_t CSongFingerprintDatabaseGeneratorImp::MapDatabaseResult(uint32_t code) {
  switch (code) {
    case CSongFingerprintDatabase::kSuccess:
      return kSuccess;
    case CSongFingerprintDatabase::kNotConnected:
      return kNotConnected;
    case CSongFingerprintDatabase::kConnectionFailed:
      return kConnectionFailed;
    case CSongFingerprintDatabase::kInsertFailed:
      return kInsertFailed;
    case CSongFingerprintDatabase::kDuplicateFieldName:
      return kDuplicateFieldName;
    case CSongFingerprintDatabase::kDuplicateKeyName:
      return kDuplicateKeyName;
    case CSongFingerprintDatabase::kDuplicateEntry:
      return kDuplicateEntry;
    case CSongFingerprintDatabase::kWrongField:
      return kWrongField;
    default:
      return kOtherError;
  }
}

}  // namespace sonvik
