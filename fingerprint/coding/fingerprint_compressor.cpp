#include "fingerprint/coding/fingerprint_compressor.h"

#include <cstdint>
#include <new>
#include <utility>

#include "fingerprint/coding/coded_stream.h"
#include "fingerprint/coding/compressed_fingerprint_format.h"
#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "fingerprint/coding/fingerprint_encoder.h"

namespace sonvik {
namespace {

// Room for any input: the header, and 64 bits (two words) for every sub-fingerprint, which also
// covers the word each stream's writer moves into at its end.
constexpr size_t kWordsPerSubFingerprint = 2;
// The record's byte length is a u32, so the room allocated must stay within it.
constexpr size_t kMaxRecordWords = UINT32_MAX / kStreamWordBytes;
constexpr size_t kMaxSubFingerprints =
    (kMaxRecordWords - kCompressedHeaderWords) / kWordsPerSubFingerprint;

uint32_t WholeWords(int64_t bits) {
  return static_cast<uint32_t>((bits + kStreamWordBits - 1) / kStreamWordBits);
}

}  // namespace

void CFingerprintCompressor::Compress(const std::vector<uint32_t>& threeSecond,
                                      const std::vector<uint32_t>& sixSecond,
                                      CCompressedFingerprint& out) {
  out.silencePercentage = -1;
  if (threeSecond.empty()) {
    out.length = 0;
    return;
  }
  const size_t count1 = threeSecond.size();
  const size_t count2 = sixSecond.size();
  if (count1 > kMaxSubFingerprints || count2 > kMaxSubFingerprints - count1) {
    throw std::bad_alloc();
  }

  // Built aside, so that a failed allocation leaves the lent record in place.
  std::vector<uint32_t> record(kCompressedHeaderWords +
                               kWordsPerSubFingerprint * (count1 + count2));
  record[kCompressedFormat0Index] = kCompressedFormatWord0;
  record[kCompressedFormat1Index] = kCompressedFormatWord1;
  CFingerprintCodeTable* table = GetFingerprintCodeTable();
  record[kCompressedTableIdIndex] = table->GetTable()[0];
  record[kCompressedStream1OffsetIndex] = kCompressedHeaderWords;
  record[kCompressedStream1CountIndex] = static_cast<uint32_t>(count1);

  CFingerprintEncoder encoder(table);
  const int64_t bits1 = encoder.Encode(threeSecond.data(), static_cast<int32_t>(count1),
                                       &record[kCompressedHeaderWords]);
  const uint32_t offset2 = kCompressedHeaderWords + WholeWords(bits1);
  record[kCompressedStream2OffsetIndex] = offset2;
  record[kCompressedStream2CountIndex] = static_cast<uint32_t>(count2);
  const int64_t bits2 =
      encoder.Encode(sixSecond.data(), static_cast<int32_t>(count2), &record[offset2]);

  buffer_ = std::move(record);
  out.data = reinterpret_cast<uint8_t*>(buffer_.data());
  out.length = static_cast<uint32_t>(kStreamWordBytes * (offset2 + WholeWords(bits2)));
}

}  // namespace sonvik
