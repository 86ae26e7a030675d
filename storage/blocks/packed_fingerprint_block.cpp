/*
 * Squeezes a block's 512 words into one coded bit stream and expands them again, and converts
 * between frame indexes and stream times. Packing codes the head words, then every third word of
 * the rest right behind them. Unpacking must repeat the two runs in that order with the same code
 * table, since only decoding the first tells where the second starts.
 */
#include "storage/blocks/packed_fingerprint_block.h"

#include <cstring>
#include <span>

#include "fingerprint/coding/coded_stream.h"
#include "fingerprint/coding/default_fingerprint_code_table.h"
#include "fingerprint/coding/fingerprint_decoder.h"
#include "fingerprint/coding/fingerprint_encoder.h"
#include "fingerprint/records/fingerprint_parameters.h"
#include "runtime/text/numbers.h"
#include "storage/blocks/fingerprint_block.h"

namespace sonvik {
namespace {

constexpr int kHeadWords = CFingerprintBlock::kSubFingerprints;
constexpr uint32_t kDataWords = CPackedFingerprintBlock::kDataBytes / kStreamWordBytes;

static_assert(kHeadWords + (kPackedTailWords - 1) * kPackedTailStride ==
                  CFingerprintBlock::kWords - 1,
              "the kept words of the tail end with the block's last word");
// The encoder may move into the word after its last code, so the bound includes one word.
static_assert((MaxCodedBits(kHeadWords) + MaxCodedBits(kPackedTailWords)) / kStreamWordBits + 1 <
                  kDataWords,
              "a packed block always fits its buffer");

// Rounds up, so that a partly filled last byte counts: 17 bits give 3 bytes.
int64_t WholeBytes(int64_t bits) {
  return (bits + kStreamByteBits - 1) / kStreamByteBits;
}

}  // namespace

void PackFingerprintBlock(CPackedFingerprintBlock& out, const uint32_t words[512]) {
  // Coded as words and copied out, so that the bytes come out in stream order whatever the
  // alignment of `out`.
  uint32_t coded[kDataWords] = {};
  uint32_t tail[kPackedTailWords];
  for (int k = 0; k < kPackedTailWords; ++k) {
    tail[k] = words[kHeadWords + kPackedTailStride * k];
  }
  CFingerprintEncoder encoder(GetFingerprintCodeTable());
  const int64_t headBits = encoder.Encode(words, kHeadWords, coded);
  // Starts a new coded stream, so word 256 is written raw; UnpackFingerprintBlock must reset at
  // the same point.
  encoder.Reset();
  const int64_t tailBits = encoder.EncodeAt(tail, kPackedTailWords, coded, headBits);
  std::memcpy(out.data, coded, sizeof coded);
  out.byteCount = static_cast<uint32_t>(WholeBytes(headBits + tailBits));
}

void UnpackFingerprintBlock(uint32_t out[512], const uint8_t* data) {
  const std::span<const uint8_t> in(data, CPackedFingerprintBlock::kDataBytes);
  CFingerprintDecoder decoder(GetFingerprintCodeTable());
  const int64_t headBits = decoder.Decode(out, kHeadWords, in);
  uint32_t tail[kPackedTailWords] = {};
  decoder.Reset();
  decoder.DecodeAt(tail, kPackedTailWords, in, headBits);
  // The division repeats each kept word: words 256 to 258 take tail[0], while i = 255 takes
  // tail[85] for word 511 alone.
  for (int i = 0; i < CFingerprintBlock::kWords - kHeadWords; ++i) {
    out[kHeadWords + i] = tail[i / kPackedTailStride];
  }
}

double FrameIndexToTime(int32_t frameIndex, uint32_t configuration) {
  const FingerprintConfiguration entry = GetFingerprintConfiguration(configuration);
  return frameIndex * static_cast<double>(entry.hopSeconds) + entry.firstTime;
}

int32_t TimeToFrameIndex(float seconds, uint32_t configuration) {
  const FingerprintConfiguration entry = GetFingerprintConfiguration(configuration);
  // Dividing by a zero hop would give an infinity or NaN, whose cast to int32_t is undefined.
  if (entry.hopSeconds == 0.0f) return 0;
  // The terms are rounded separately: with a hop of 0.5 and a first time of 0.25, 1.0 s gives 2 -
  // 1 = 1, where rounding the difference, 1.5, would give 2.
  return static_cast<int32_t>(RoundHalfUp(seconds / entry.hopSeconds) -
                              RoundHalfUp(entry.firstTime / entry.hopSeconds));
}

}  // namespace sonvik
