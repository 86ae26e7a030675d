#include "fingerprint/coding/fingerprint_encoder.h"

#include "fingerprint/coding/coded_stream.h"

namespace sonvik {
namespace {

constexpr uint32_t kByteMask = 0xFF;

// Appends codes to the words of one EncodeAt call. Pending bits gather in a 64-bit accumulator, so
// a code of up to 16 bits always fits after fewer than 32 pending bits.
class BitWriter {
 public:
  BitWriter(uint32_t* word, int bitPosition) : word_(word), fill_(bitPosition) {
    const uint32_t kept = bitPosition == 0 ? 0 : *word & (~0u >> (kStreamWordBits - bitPosition));
    pending_ = kept;
  }

  void Put(uint32_t code, int length) {
    pending_ |= static_cast<uint64_t>(code) << fill_;
    fill_ += length;
    if (fill_ >= kStreamWordBits) {
      *word_++ = static_cast<uint32_t>(pending_);
      pending_ >>= kStreamWordBits;
      fill_ -= kStreamWordBits;
    }
  }

  // Stores the word that holds the end position, 0 above its last code.
  void Finish() { *word_ = static_cast<uint32_t>(pending_); }

 private:
  uint32_t* word_;
  int fill_;
  uint64_t pending_;
};

}  // namespace

CFingerprintEncoder::CFingerprintEncoder(CFingerprintCodeTable* table)
    : tableWords_(table->GetTable()) {}

void CFingerprintEncoder::Reset() {
  first_ = true;
  previous_ = 0;
}

int64_t CFingerprintEncoder::Encode(const uint32_t* words, int32_t count, uint32_t* out) {
  Reset();
  return EncodeAt(words, count, out, 0);
}

int64_t CFingerprintEncoder::EncodeAt(const uint32_t* words, int32_t count, uint32_t* out,
                                      int64_t startBit) {
  if (count <= 0) return 0;
  const uint32_t* codes = tableWords_ + CFingerprintCodeTable::kCodeWordBase;
  const uint32_t* lengths = tableWords_ + CFingerprintCodeTable::kLengthWordBase;

  BitWriter writer(out + startBit / kStreamWordBits, static_cast<int>(startBit % kStreamWordBits));
  int64_t bits = 0;
  int32_t next = 0;
  if (first_) {
    writer.Put(words[0], kStreamWordBits);
    bits += kStreamWordBits;
    previous_ = words[0];
    first_ = false;
    next = 1;
  }
  for (; next < count; ++next) {
    const uint32_t change = words[next] ^ previous_;
    for (int k = 0; k < kStreamWordBytes; ++k) {
      const uint32_t byte = (change >> (k * kStreamByteBits)) & kByteMask;
      const auto length = static_cast<int>(lengths[byte]);
      writer.Put(codes[byte], length);
      bits += length;
    }
    previous_ = words[next];
  }
  writer.Finish();
  return bits;
}

}  // namespace sonvik
