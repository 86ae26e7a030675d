// Compressed fingerprint records from outside (a result document, a database row), read by the
// converter of the song database and by the record reader behind it.
//
// Input: U8 choices (bit 0: sub-sample every fourth word, else every word; bit 1: an arbitrary
// rate from the following U32 instead; bit 2: the record at an odd address), U32 the bits of the
// duration, U32 the silence percentage, then the record's bytes. The record is copied to a
// buffer of exactly its size, so that a read past its end is an overflow the sanitizer sees.
//
// Beside the sanitizers' view: the converter accepts exactly what the reader decodes, fills its
// output from the decoded streams as documented, and leaves it untouched on a failure; what
// decodes compresses again into a record that decodes to the same streams.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fingerprint/coding/fingerprint_compressor.h"
#include "fingerprint/records/compressed_fingerprint.h"
#include "storage/matching/compressed_fingerprint_reader.h"
#include "storage/matching/database_fingerprint.h"
#include "storage/matching/fingerprint_converter_imp.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using sonvik::CompressedRecordStatus;

constexpr uint8_t kEveryFourthChoice = 1;
constexpr uint8_t kArbitraryRateChoice = 2;
constexpr uint8_t kOddAddressChoice = 4;
constexpr uint32_t kWordBytes = 4;

bool SameWords(const uint8_t* bytes, uint32_t length, const std::vector<uint32_t>& words) {
  if (length != words.size() * kWordBytes) return false;
  return length == 0 ? bytes == nullptr : std::memcmp(bytes, words.data(), length) == 0;
}

void CheckConversion(const sonvik::CDatabaseFingerprint& out, uint32_t rate, float duration,
                     const std::vector<uint32_t>& three, const std::vector<uint32_t>& six) {
  SONVIK_FUZZ_CHECK(SameWords(out.threeSecondRaw, out.threeSecondRawLength, three));
  SONVIK_FUZZ_CHECK(SameWords(out.sixSecondRaw, out.sixSecondRawLength, six));
  auto thinned = [rate](const std::vector<uint32_t>& words) {
    std::vector<uint32_t> kept;
    for (size_t i = 0; i < words.size() / rate; ++i) kept.push_back(words[i * rate]);
    return kept;
  };
  SONVIK_FUZZ_CHECK(
      SameWords(out.threeSecondSubSampled, out.threeSecondSubSampledLength, thinned(three)));
  SONVIK_FUZZ_CHECK(
      SameWords(out.sixSecondSubSampled, out.sixSecondSubSampledLength, thinned(six)));
  if (duration > 0.0f) {
    SONVIK_FUZZ_CHECK(std::memcmp(&out.duration, &duration, sizeof duration) == 0);
  } else if (three.empty() && six.empty()) {
    SONVIK_FUZZ_CHECK(out.duration == 0.0f);
  }
}

void CheckRecompression(const std::vector<uint32_t>& three, const std::vector<uint32_t>& six) {
  if (three.empty()) return;  // the compressor builds no record without a first stream
  sonvik::CFingerprintCompressor compressor;
  sonvik::CCompressedFingerprint again;
  compressor.Compress(three, six, again);
  std::vector<uint32_t> threeAgain;
  std::vector<uint32_t> sixAgain;
  SONVIK_FUZZ_CHECK(sonvik::ReadCompressedFingerprint(again, threeAgain, sixAgain) ==
                    CompressedRecordStatus::kDecoded);
  SONVIK_FUZZ_CHECK(threeAgain == three && sixAgain == six);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sonvik::fuzz::FuzzInput input({data, size});
  const uint8_t choices = input.U8();
  uint32_t rate =
      (choices & kEveryFourthChoice) != 0 ? sonvik::kSubSampleEveryFourth : sonvik::kSubSampleEvery;
  if ((choices & kArbitraryRateChoice) != 0) rate = input.U32();
  const uint32_t durationBits = input.U32();
  float duration = 0.0f;
  std::memcpy(&duration, &durationBits, sizeof duration);
  const auto silence = static_cast<int32_t>(input.U32());
  const std::span<const uint8_t> bytes = input.Rest();

  const size_t shift = (choices & kOddAddressChoice) != 0 ? 1 : 0;
  std::vector<uint8_t> storage(shift + bytes.size());
  if (!bytes.empty()) std::memcpy(storage.data() + shift, bytes.data(), bytes.size());
  sonvik::CCompressedFingerprint record;
  record.data = bytes.empty() ? nullptr : storage.data() + shift;
  record.length = static_cast<uint32_t>(bytes.size());
  record.duration = duration;
  record.silencePercentage = silence;

  std::vector<uint32_t> three;
  std::vector<uint32_t> six;
  const CompressedRecordStatus status = sonvik::ReadCompressedFingerprint(record, three, six);
  if (status != CompressedRecordStatus::kDecoded) {
    SONVIK_FUZZ_CHECK(three.empty() && six.empty());
  }

  sonvik::CFingerprintConverterImp converter;
  sonvik::CDatabaseFingerprint out;
  out.duration = -2.0f;
  const uint32_t code = converter.Convert(record, rate, out);
  SONVIK_FUZZ_CHECK(converter.GetErrorText(code) != nullptr);
  if (rate != sonvik::kSubSampleEvery && rate != sonvik::kSubSampleEveryFourth) {
    SONVIK_FUZZ_CHECK(code == sonvik::kConverterIllegalSubSampleRate);
  } else if (status != CompressedRecordStatus::kDecoded) {
    SONVIK_FUZZ_CHECK(code == sonvik::kConverterDecompressionFailed);
  } else {
    SONVIK_FUZZ_CHECK(code == sonvik::kConverterOk);
    CheckConversion(out, rate, duration, three, six);
  }
  if (code != sonvik::kConverterOk) {
    SONVIK_FUZZ_CHECK(out.threeSecondRaw == nullptr && out.duration == -2.0f);
  }
  if (status == CompressedRecordStatus::kDecoded) CheckRecompression(three, six);
  return 0;
}
