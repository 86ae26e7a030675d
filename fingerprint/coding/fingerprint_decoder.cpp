/*
 * Turns a coded bit stream back into words by undoing two steps: the table maps the next stream
 * bits to a byte, and four such bytes, lowest first, form the XOR with the word before. Decode
 * starts a fresh stream at bit 0, whereas DecodeAt carries first_ and previous_ from call to call,
 * so the pieces of one stream must be read in order.
 */
#include "fingerprint/coding/fingerprint_decoder.h"

#include <cstring>

#include "fingerprint/coding/coded_stream.h"

namespace sonvik {
namespace {

constexpr uint32_t kLookAheadMask = CFingerprintCodeTable::kDecodeTableSize - 1;

// The 32 stream bits from bit `position` of `in`, bits past its end read as 0.
uint32_t Peek32(std::span<const uint8_t> in, int64_t position) {
  const auto first = static_cast<size_t>(position / kStreamByteBits);
  const int shift = static_cast<int>(position % kStreamByteBits);
  uint64_t window = 0;
  if (first + sizeof window <= in.size()) {
    std::memcpy(&window, in.data() + first, sizeof window);
  } else {
    for (size_t i = first; i < in.size(); ++i) {
      window |= static_cast<uint64_t>(in[i]) << ((i - first) * kStreamByteBits);
    }
  }
  // At most 7 bits are shifted out, so at least 57 of the 64 remain. Position 13 loads from byte 1
  // and shifts by 5.
  return static_cast<uint32_t>(window >> shift);
}

}  // namespace

CFingerprintDecoder::CFingerprintDecoder(CFingerprintCodeTable* table)
    : tableWords_(table->GetTable()), decodeTable_(table->GetDecodeTable()) {}

void CFingerprintDecoder::Reset() {
  first_ = true;
  previous_ = 0;
}

int64_t CFingerprintDecoder::Decode(uint32_t* out, int32_t count, std::span<const uint8_t> in) {
  Reset();
  return DecodeAt(out, count, in, 0);
}

int64_t CFingerprintDecoder::DecodeAt(uint32_t* out, int32_t count, std::span<const uint8_t> in,
                                      int64_t startBit) {
  // Returns before first_ is looked at, so an empty request does not use up the raw first word.
  if (count <= 0) return 0;
  const auto limit = static_cast<int64_t>(in.size()) * kStreamByteBits;
  if (startBit < 0 || startBit > limit) return kCodedStreamOverrun;
  const uint32_t* lengths = tableWords_ + CFingerprintCodeTable::kLengthWordBase;

  int64_t position = startBit;
  int32_t next = 0;
  if (first_) {
    if (limit - position < kStreamWordBits) return kCodedStreamOverrun;
    out[0] = Peek32(in, position);
    position += kStreamWordBits;
    previous_ = out[0];
    first_ = false;
    next = 1;
  }
  for (; next < count; ++next) {
    uint32_t change = 0;
    for (int k = 0; k < kStreamWordBytes; ++k) {
      const uint8_t byte = decodeTable_[Peek32(in, position) & kLookAheadMask];
      // The look-up takes a fixed number of bits, but only the code's own length is consumed.
      position += lengths[byte];
      change |= static_cast<uint32_t>(byte) << (k * kStreamByteBits);
    }
    // The look-ahead may see the zeros past the end, but a code may not end there.
    if (position > limit) return kCodedStreamOverrun;
    out[next] = change ^ previous_;
    previous_ = out[next];
  }
  return position - startBit;
}

}  // namespace sonvik
