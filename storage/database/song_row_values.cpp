/*
 * Computes the values of a song's rows that are not taken over as they are: its length in seconds,
 * its time of entry as text, and the four stream columns. The functions keep no state between
 * calls, but the columns only refer to bytes owned by the fingerprint or the sub-sampler.
 */
#include "storage/database/song_row_values.h"

#include "fingerprint/records/fingerprint_parameters.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "runtime/text/bounded_printf.h"
#include "storage/matching/fingerprint_sub_sampler.h"

namespace sonvik {

namespace {

// The division by this drops an incomplete tail: 403 bytes count as 100 sub-fingerprints, just as
// 400 do.
constexpr uint32_t kBytesPerSubFingerprint = 4;
// struct tm counts years from here, so a tm_year of 124 is printed as 2024.
constexpr int kTmYearOrigin = 1900;
// Room for "YYYY-MM-DD HH:MM:SS" with a year of any width that struct tm holds.
constexpr size_t kTimeTextSize = 48;

}  // namespace

float SongLengthSeconds(uint32_t threeSecondBytes) {
  const uint32_t count = threeSecondBytes / kBytesPerSubFingerprint;
  // n - 1 has no meaning for an empty stream; the song has no length.
  if (count == 0) return 0.0f;
  const FingerprintConfiguration& configuration =
      fingerprintConfigurations[kThreeSecondConfiguration];
  // 400 bytes give a count of 100, hence 99 hops plus twice firstTime. A single sub-fingerprint
  // has no hop and gives twice firstTime alone.
  const double length = (static_cast<double>(count) - 1.0) * configuration.hopSeconds +
                        2.0 * static_cast<double>(configuration.firstTime);
  return static_cast<float>(length);
}

std::string TimeEnteredText(std::time_t now) {
  std::tm local{};
  // If the time can't be converted, the zeroed fields give the text "1900-01-00 00:00:00".
  if (localtime_r(&now, &local) == nullptr) local = std::tm{};
  char text[kTimeTextSize];
  // %d does not follow the locale: no grouping without the ' flag.
  BoundedPrintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + kTmYearOrigin,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool MakeSongDataColumns(const CUncompressedFingerprint& fingerprint, int32_t subSampleRate,
                         CFingerprintSubSampler& subSampler, SongDataColumns& columns) {
  columns.threeSecondRaw = {fingerprint.GetThreeSecondData(), fingerprint.GetThreeSecondLength()};
  columns.sixSecondRaw = {fingerprint.GetSixSecondData(), fingerprint.GetSixSecondLength()};
  // Every rate other than 4 is treated as 1 here; AddFingerprintData rejects other rates
  // beforehand.
  if (subSampleRate != kQuarterSubSampleRate) {
    columns.threeSecondSubSampled = columns.threeSecondRaw;
    columns.sixSecondSubSampled = columns.sixSecondRaw;
    return true;
  }
  const uint8_t* threeSecond = nullptr;
  const uint8_t* sixSecond = nullptr;
  uint32_t threeSecondLength = 0;
  uint32_t sixSecondLength = 0;
  if (!subSampler.Init(fingerprint.GetThreeSecondData(), fingerprint.GetThreeSecondLength(),
                       threeSecond, threeSecondLength, fingerprint.GetSixSecondData(),
                       fingerprint.GetSixSecondLength(), sixSecond, sixSecondLength, 1,
                       kQuarterSubSampleRate)) {
    // The raw columns are already set at this point, but the sub-sampled ones are not, so
    // `columns` is not to be used after false.
    return false;
  }
  columns.threeSecondSubSampled = {threeSecond, threeSecondLength};
  columns.sixSecondSubSampled = {sixSecond, sixSecondLength};
  return true;
}

}  // namespace sonvik
