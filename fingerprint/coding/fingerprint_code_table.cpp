#include "fingerprint/coding/fingerprint_code_table.h"

#include <ace/Guard_T.h>

namespace sonvik {

CFingerprintCodeTable::CFingerprintCodeTable(const uint32_t* tableWords)
    : tableWords_(tableWords) {}

CFingerprintCodeTable::~CFingerprintCodeTable() = default;

const uint8_t* CFingerprintCodeTable::GetDecodeTable() {
  ACE_Guard<ACE_Token> guard(lock_);
  if (!decodeTable_) {
    auto table = std::make_unique<uint8_t[]>(kDecodeTableSize);
    // Every pattern whose low L bits are the code of b starts with that code, whatever the
    // 16 - L bits above it hold.
    for (uint32_t b = 0; b < 256; ++b) {
      const uint32_t code = tableWords_[kCodeWordBase + b];
      const uint32_t length = tableWords_[kLengthWordBase + b];
      if (length < 1 || length > kMaxCodeBits || code >= (1u << length)) continue;
      for (uint32_t i = code; i < kDecodeTableSize; i += 1u << length) {
        table[i] = static_cast<uint8_t>(b);
      }
    }
    decodeTable_ = std::move(table);
  }
  return decodeTable_.get();
}

}  // namespace sonvik
