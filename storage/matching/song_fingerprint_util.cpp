/*
 * Cuts raw fingerprint streams into blocks, searches one fingerprint for the blocks of another,
 * and converts between raw and compressed form. SelectStream maps a block length to one of a
 * fingerprint's two streams and rejects other lengths. A comparison cuts the query with
 * ConvertToFingerprintBlocks, thins the matching reference stream, then slides each query block
 * over the thinned words and keeps the position with the fewest bit errors. The conversions handle
 * both streams and carry duration and silence percentage along.
 */
#include "storage/matching/song_fingerprint_util.h"

#include <cstring>
#include <new>
#include <vector>

#include "fingerprint/coding/fingerprint_compressor.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/fingerprint_block_list.h"
#include "fingerprint/records/fingerprint_parameters.h"
#include "fingerprint/records/song_fingerprint_comparison.h"
#include "fingerprint/records/uncompressed_fingerprint.h"
#include "runtime/log/log.h"
#include "storage/error_text.h"
#include "storage/matching/bit_error_counter.h"
#include "storage/matching/compressed_fingerprint_reader.h"
#include "storage/matching/fingerprint_sub_sampler.h"

namespace sonvik {
namespace {

constexpr uint32_t kWordBytes = 4;
constexpr uint32_t kBlockWords = CFingerprintBlockList::kBlockWords;
constexpr uint32_t kBlockSubFingerprints = CFingerprintBlockList::kSubFingerprintsPerBlock;

// The reference is searched sub-sampled by this step, and each position compares this many of its
// words with a block.
constexpr int32_t kReferenceStep = 4;
constexpr uint32_t kPositionWords = kBlockSubFingerprints / kReferenceStep;
// Start value that a smaller error count replaces. If no position is searched it survives, and
// 2147483647 / 8192 is stored as the float 262144.
constexpr uint32_t kNoMatchErrors = 2147483647;
constexpr int32_t kNoMatchOffset = -1;
constexpr double kBitsPerBlock = kBlockSubFingerprints * 32;

// Indexed by error code. Codes 3 and 4 lie past the end, so GetErrorText gives them the
// undefined-error text.
const char* const kErrorTexts[] = {"success", "I/O Error"};

// A view that owns nothing, so the fingerprint it was taken from has to outlive it. The length
// counts bytes, not words.
struct Stream {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
};

// The stream that a block length names; false for any other length.
bool SelectStream(const CUncompressedFingerprint& fingerprint, int32_t blockLength,
                  Stream& stream) {
  if (blockLength == static_cast<int32_t>(kThreeSecondConfiguration)) {
    stream = {fingerprint.GetThreeSecondData(), fingerprint.GetThreeSecondLength()};
    return true;
  }
  if (blockLength == static_cast<int32_t>(kSixSecondConfiguration)) {
    stream = {fingerprint.GetSixSecondData(), fingerprint.GetSixSecondLength()};
    return true;
  }
  return false;
}

// Copies instead of casting the pointer, so the source needs no 4-byte alignment. Bytes after the
// last whole word are dropped: 10 bytes give 2 words. The empty test keeps a possibly null pointer
// away from memcpy.
std::vector<uint32_t> StreamWords(const uint8_t* bytes, uint32_t length) {
  std::vector<uint32_t> words(length / kWordBytes);
  if (!words.empty()) std::memcpy(words.data(), bytes, words.size() * kWordBytes);
  return words;
}

}  // namespace

uint32_t CSongFingerprintUtil::ConvertToFingerprintBlocks(
    const CUncompressedFingerprint& fingerprint, int32_t blockLength,
    CFingerprintBlockList& blocks) {
  LogTrace("CSongFingerprintUtil::ConvertToFingerprintBlocks()");
  blocks.Clear();
  Stream stream;
  if (!SelectStream(fingerprint, blockLength, stream)) {
    LogError(
        "CSongFingerprintUtil::ConvertToFingerprintBlocks(): illegal fingerprint block length %d",
        blockLength);
    return kIllegalBlockLength;
  }
  // Both divisions round down: 2500 bytes are 625 words, which make 2 blocks and leave 113 words
  // unused.
  const uint32_t count = stream.length / kWordBytes / kBlockSubFingerprints;
  if (count == 0) {
    LogWarning(
        "CSongFingerprintUtil::ConvertToFingerprintBlocks( ): not enough data to fill one "
        "fingerprint block");
    return kSuccess;
  }
  blocks.Reset(count);
  uint32_t* words = blocks.GetWords();
  for (uint32_t b = 0; b < count; ++b) {
    // Writes only the first 256 of a block's 512 words; the zeros promised for the other half rest
    // on Reset. The size_t casts keep the index products from wrapping in 32 bits.
    std::memcpy(words + static_cast<size_t>(b) * kBlockWords,
                stream.bytes + static_cast<size_t>(b) * kBlockSubFingerprints * kWordBytes,
                kBlockSubFingerprints * kWordBytes);
  }
  return kSuccess;
}

uint32_t CSongFingerprintUtil::CompareSongFingerprints(const CUncompressedFingerprint& query,
                                                       const CUncompressedFingerprint& reference,
                                                       int32_t blockLength,
                                                       CSongFingerprintComparison& result) {
  LogTrace("CSongFingerprintUtil::CompareSongFingerprints()");
  const CBitErrorCounter counter;
  CFingerprintBlockList blocks;
  // The status can be dropped: the same blockLength is checked again below, before result is
  // touched.
  ConvertToFingerprintBlocks(query, blockLength, blocks);

  Stream stream;
  if (!SelectStream(reference, blockLength, stream)) {
    LogError(
        "CSongFingerprintUtil::ConvertToFingerprintBlocks(): illegal fingerprint block length: %d",
        blockLength);
    return kIllegalBlockLength;
  }
  // Only the selected stream is thinned; the other is given no bytes.
  const bool threeSecond = blockLength == static_cast<int32_t>(kThreeSecondConfiguration);
  CFingerprintSubSampler subSampler;
  const uint8_t* thinned[2] = {};
  uint32_t thinnedLength[2] = {};
  if (!subSampler.Init(stream.bytes, threeSecond ? stream.length : 0, thinned[0], thinnedLength[0],
                       stream.bytes, threeSecond ? 0 : stream.length, thinned[1], thinnedLength[1],
                       1, kReferenceStep)) {
    throw std::bad_alloc();
  }
  const int selected = threeSecond ? 0 : 1;
  // The sub-sampler's bytes are the words it holds.
  const auto* subSampled = reinterpret_cast<const uint32_t*>(thinned[selected]);
  const uint32_t positions = thinnedLength[selected] / kWordBytes;

  const auto count = static_cast<int32_t>(blocks.GetCount());
  // A query too short for one block gives count 0, so result ends up without entries and the call
  // still succeeds.
  result.Reset(count);
  uint32_t block[kBlockWords];
  for (int32_t b = 0; b < count; ++b) {
    CopyFingerprintBlock(blocks.GetWords() + static_cast<size_t>(b) * kBlockWords, block);
    uint32_t best = kNoMatchErrors;
    int32_t offset = kNoMatchOffset;
    // Adding on the left avoids the unsigned wrap that positions - kPositionWords would have on a
    // short reference. 63 thinned words give no position, 64 give exactly one.
    for (uint32_t p = 0; p + kPositionWords <= positions; ++p) {
      uint32_t phase = 0;
      const uint32_t errors = counter.Compare(block, subSampled + p, &phase);
      if (errors < best) {
        best = errors;
        // Converts the thinned position back to the reference's own sub-fingerprints: p = 10 at
        // phase 3 gives 4 * 10 - 3 = 37.
        offset = kReferenceStep * static_cast<int32_t>(p) - static_cast<int32_t>(phase);
      }
    }
    result.GetOffsets()[b] = offset;
    // Divides by the 8192 bits of a whole block, not the 2048 bits of the 64 compared words, so
    // the count has to be on the whole-block scale. 819 errors give about 0.1.
    result.GetBitErrorRates()[b] = static_cast<float>(best * (1.0 / kBitsPerBlock));
  }
  return kSuccess;
}

uint32_t CSongFingerprintUtil::ConvertToCompressedFingerprint(
    const CUncompressedFingerprint& fingerprint, CCompressedFingerprint& out) {
  const std::vector<uint32_t> threeSecond =
      StreamWords(fingerprint.GetThreeSecondData(), fingerprint.GetThreeSecondLength());
  const std::vector<uint32_t> sixSecond =
      StreamWords(fingerprint.GetSixSecondData(), fingerprint.GetSixSecondLength());
  CFingerprintCompressor compressor;
  CCompressedFingerprint record;
  compressor.Compress(threeSecond, sixSecond, record);
  out = record;
  // Has to follow the assignment, which replaces the record's fields.
  out.duration = fingerprint.GetDuration();
  out.silencePercentage = fingerprint.GetSilencePercentage();
  return kSuccess;
}

uint32_t CSongFingerprintUtil::ConvertToUncompressedFingerprint(
    const CCompressedFingerprint& record, CUncompressedFingerprint& out) {
  std::vector<uint32_t> threeSecond;
  std::vector<uint32_t> sixSecond;
  const CompressedRecordStatus status = ReadCompressedFingerprint(record, threeSecond, sixSecond);
  if (status == CompressedRecordStatus::kDecoded) {
    out = CUncompressedFingerprint(reinterpret_cast<const uint8_t*>(threeSecond.data()),
                                   static_cast<uint32_t>(threeSecond.size() * kWordBytes),
                                   reinterpret_cast<const uint8_t*>(sixSecond.data()),
                                   static_cast<uint32_t>(sixSecond.size() * kWordBytes));
  } else {
    out.Clear();
  }
  // Also reached after a failed decode, so the caller still gets these two values with
  // kBadCompressedData.
  out.SetDuration(record.duration);
  out.SetSilencePercentage(record.silencePercentage);
  return status == CompressedRecordStatus::kDecoded ? kSuccess : kBadCompressedData;
}

const char* CSongFingerprintUtil::GetErrorText(uint32_t code) {
  return ErrorTextOf(kErrorTexts, code);
}

}  // namespace sonvik
