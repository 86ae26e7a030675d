/*
 * Unpacks a compressed record into its two sub-fingerprint streams, treating header values as
 * unproven until checked. ReadCompressedFingerprint tests the header, then calls ReadStream for
 * each stream with word offsets counted from the record's start. ReadStream checks the range and
 * the count before it allocates or decodes, and afterwards checks how much the decoder consumed.
 */
#include "storage/matching/compressed_fingerprint_reader.h"

#include <cstring>
#include <span>

#include "fingerprint/coding/coded_stream.h"
#include "fingerprint/coding/compressed_fingerprint_format.h"
#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "fingerprint/coding/fingerprint_decoder.h"

namespace sonvik {
namespace {

// The decoded stream's byte length must be stated in a u32.
constexpr uint64_t kMaxStreamWords = UINT32_MAX / kStreamWordBytes;

// Copies the bytes because a direct u32 read from an unaligned address is undefined behaviour. The
// caller must have checked that the word lies in the record.
uint32_t RecordWord(const uint8_t* bytes, int index) {
  uint32_t word = 0;
  std::memcpy(&word, bytes + static_cast<size_t>(index) * kStreamWordBytes, sizeof word);
  return word;
}

// Decodes `count` words coded from word `begin` of the record, whose codes must end in word
// `end` - 1 (exactly fill the words begin .. end - 1); `end` must lie inside the record.
bool ReadStream(CFingerprintDecoder& decoder, const uint8_t* bytes, uint32_t recordWords,
                uint32_t begin, uint32_t end, uint32_t count, std::vector<uint32_t>& out) {
  // Has to precede the subtraction: begin 10 and end 8 would wrap to 4294967294 words.
  if (end > recordWords || begin > end) return false;
  const uint32_t words = end - begin;
  // Widened before the multiplication, so that the bit count of a long stream does not overflow 32
  // bits.
  const int64_t bits = static_cast<int64_t>(words) * kStreamWordBits;
  if (count > kMaxStreamWords || count > MaxCodedWords(bits)) return false;
  out.resize(count);
  const std::span<const uint8_t> coded(bytes + static_cast<size_t>(begin) * kStreamWordBytes,
                                       static_cast<size_t>(words) * kStreamWordBytes);
  const int64_t consumed = decoder.Decode(out.data(), static_cast<int32_t>(count), coded);
  if (consumed < 0) return false;
  // Rounds the consumed bits up to whole words: with 32-bit words, 65 bits fill 3. A stream with a
  // whole word left over is refused, while unused bits in its last word are accepted.
  return (consumed + kStreamWordBits - 1) / kStreamWordBits == words;
}

}  // namespace

CompressedRecordStatus ReadCompressedFingerprint(const CCompressedFingerprint& record,
                                                 std::vector<uint32_t>& threeSecond,
                                                 std::vector<uint32_t>& sixSecond) {
  threeSecond.clear();
  sixSecond.clear();
  const uint8_t* bytes = record.data;
  // The null and length tests come first, since the format words may be read only when the header
  // is there.
  if (bytes == nullptr || record.length < kCompressedHeaderWords * kStreamWordBytes ||
      RecordWord(bytes, kCompressedFormat0Index) != kCompressedFormatWord0 ||
      RecordWord(bytes, kCompressedFormat1Index) != kCompressedFormatWord1) {
    return CompressedRecordStatus::kBadHeader;
  }
  const uint32_t recordWords = record.length / kStreamWordBytes;
  const uint32_t offset1 = RecordWord(bytes, kCompressedStream1OffsetIndex);
  const uint32_t offset2 = RecordWord(bytes, kCompressedStream2OffsetIndex);
  CFingerprintDecoder decoder(GetFingerprintCodeTable());
  // The second offset is both the end of the first stream and the start of the second, so the two
  // must adjoin without a gap.
  if (!ReadStream(decoder, bytes, recordWords, offset1, offset2,
                  RecordWord(bytes, kCompressedStream1CountIndex), threeSecond)) {
    // ReadStream may have sized or filled the vector before it failed; sixSecond is still empty
    // from the start.
    threeSecond.clear();
    return CompressedRecordStatus::kBadFirstStream;
  }
  if (!ReadStream(decoder, bytes, recordWords, offset2, recordWords,
                  RecordWord(bytes, kCompressedStream2CountIndex), sixSecond)) {
    // A bad second stream also discards the first, although that one decoded.
    threeSecond.clear();
    sixSecond.clear();
    return CompressedRecordStatus::kBadSecondStream;
  }
  return CompressedRecordStatus::kDecoded;
}

}  // namespace sonvik
