/*
 * Converts a compressed record into raw and sub-sampled streams plus a duration. Convert releases
 * the last result, decodes into the raw vectors, fills the sub-sampled ones by copying or
 * thinning, and then points held_ at the four vectors. The caller receives a copy of held_ that
 * shares those buffers, so vectors and held_ must be changed together.
 */
#include "storage/matching/fingerprint_converter_imp.h"

#include <cstdio>
#include <new>

#include "fingerprint/records/compressed_fingerprint.h"
#include "fingerprint/records/fingerprint_parameters.h"
#include "storage/error_text.h"
#include "storage/matching/compressed_fingerprint_reader.h"
#include "storage/matching/fingerprint_sub_sampler.h"

namespace sonvik {
namespace {

constexpr uint32_t kWordBytes = 4;

// Indexed by result code, so the order must follow kConverterOk, kConverterDecompressionFailed and
// kConverterIllegalSubSampleRate (0, 1, 2).
const char* const kErrorTexts[] = {
    "success",
    "decompression of fingerprint data failed",
    "an illegal or unsupported subsample rate was specified",
};

// Printed for a bad first stream; a record refused as kBadHeader prints nothing.
constexpr const char* kBadHeaderLine = "Something wrong with header";

// An empty vector's data() need not be null, so null is returned explicitly to pair with length 0.
const uint8_t* Bytes(const std::vector<uint32_t>& words) {
  return words.empty() ? nullptr : reinterpret_cast<const uint8_t*>(words.data());
}

// The product fits a u32 for decoded streams, because the reader limits their word count to what a
// u32 byte length can state.
uint32_t ByteLength(const std::vector<uint32_t>& words) {
  return static_cast<uint32_t>(words.size() * kWordBytes);
}

// The seconds from the first frame's start to the last frame's end, less half a hop, of a stream
// of `count` sub-fingerprints: (count - 1.5) x hop + 2 x first time. 0 without sub-fingerprints.
float StreamDuration(size_t count, uint32_t configuration) {
  // Without this test a count of 0 would take 1.5 hops off and could give a negative duration.
  if (count == 0) return 0.0f;
  const FingerprintConfiguration entry = GetFingerprintConfiguration(configuration);
  const double hop = entry.hopSeconds;
  const double first = entry.firstTime;
  const double n = static_cast<double>(count);
  // With 10 sub-fingerprints, a hop of 0.5 s and a first time of 1 s: 4.5 + 2 - 0.5 + 0.25 = 6.25
  // s.
  return static_cast<float>(((n - 1) * hop + 2 * first) - hop + hop * 0.5);
}

}  // namespace

uint32_t CFingerprintConverterImp::Convert(const CCompressedFingerprint& record,
                                           uint32_t subSampleRate, CDatabaseFingerprint& out) {
  Release();
  if (subSampleRate != kSubSampleEvery && subSampleRate != kSubSampleEveryFourth) {
    return kConverterIllegalSubSampleRate;
  }
  // The reader leaves both raw vectors empty on failure, so there is nothing to release here.
  if (!Decompress(record, threeSecondRaw_, sixSecondRaw_)) {
    return kConverterDecompressionFailed;
  }
  if (subSampleRate == kSubSampleEveryFourth) {
    CFingerprintSubSampler subSampler;
    const uint8_t* threeSecond = nullptr;
    const uint8_t* sixSecond = nullptr;
    uint32_t threeSecondLength = 0;
    uint32_t sixSecondLength = 0;
    // The ratio 1/4 gives step 4. These arguments pass Init's range test, so false can only mean
    // that memory ran out, which is why it becomes bad_alloc.
    if (!subSampler.Init(Bytes(threeSecondRaw_), ByteLength(threeSecondRaw_), threeSecond,
                         threeSecondLength, Bytes(sixSecondRaw_), ByteLength(sixSecondRaw_),
                         sixSecond, sixSecondLength, 1, static_cast<int32_t>(subSampleRate))) {
      // Drops the decoded raw streams, so that the converter holds no half-made result after the
      // throw.
      Release();
      throw std::bad_alloc();
    }
    // The sub-sampler's bytes are the words it holds.
    const auto* threeWords = reinterpret_cast<const uint32_t*>(threeSecond);
    const auto* sixWords = reinterpret_cast<const uint32_t*>(sixSecond);
    // The words are copied because the sub-sampler and its buffers end with this block. Lengths
    // are in bytes, hence the division to find the end.
    threeSecondSubSampled_.assign(threeWords, threeWords + threeSecondLength / kWordBytes);
    sixSecondSubSampled_.assign(sixWords, sixWords + sixSecondLength / kWordBytes);
  } else {
    // A true copy, so the raw and sub-sampled pointers refer to separate buffers at rate 1 too.
    threeSecondSubSampled_ = threeSecondRaw_;
    sixSecondSubSampled_ = sixSecondRaw_;
  }

  // Pointers are taken only now that the vectors have their final contents, since filling them may
  // move their storage.
  held_.threeSecondRaw = Bytes(threeSecondRaw_);
  held_.threeSecondRawLength = ByteLength(threeSecondRaw_);
  held_.threeSecondSubSampled = Bytes(threeSecondSubSampled_);
  held_.threeSecondSubSampledLength = ByteLength(threeSecondSubSampled_);
  held_.sixSecondRaw = Bytes(sixSecondRaw_);
  held_.sixSecondRawLength = ByteLength(sixSecondRaw_);
  held_.sixSecondSubSampled = Bytes(sixSecondSubSampled_);
  held_.sixSecondSubSampledLength = ByteLength(sixSecondSubSampled_);
  // Zero, negative and NaN durations fail this test and are replaced by a computed one.
  if (record.duration > 0.0f) {
    held_.duration = record.duration;
  } else if (!threeSecondRaw_.empty()) {
    held_.duration = StreamDuration(threeSecondRaw_.size(), kThreeSecondConfiguration);
  } else {
    // Also reached when both streams are empty, where the result is 0.
    held_.duration = StreamDuration(sixSecondRaw_.size(), kSixSecondConfiguration);
  }
  // The only write to out, placed after the steps that can fail.
  out = held_;
  return kConverterOk;
}

const char* CFingerprintConverterImp::GetErrorText(uint32_t code) {
  return ErrorTextOf(kErrorTexts, code);
}

bool CFingerprintConverterImp::Decompress(const CCompressedFingerprint& record,
                                          std::vector<uint32_t>& threeSecond,
                                          std::vector<uint32_t>& sixSecond) {
  const CompressedRecordStatus status = ReadCompressedFingerprint(record, threeSecond, sixSecond);
  if (status == CompressedRecordStatus::kBadFirstStream) {
    std::printf("%s\n", kBadHeaderLine);
  }
  return status == CompressedRecordStatus::kDecoded;
}

void CFingerprintConverterImp::Release() {
  // Emptied along with the vectors, so held_ keeps no pointer to freed memory.
  held_ = CDatabaseFingerprint();
  // Assigning a new vector gives the memory back, whereas clear() would keep the capacity.
  threeSecondRaw_ = std::vector<uint32_t>();
  threeSecondSubSampled_ = std::vector<uint32_t>();
  sixSecondRaw_ = std::vector<uint32_t>();
  sixSecondSubSampled_ = std::vector<uint32_t>();
}

}  // namespace sonvik
