// The zero-fill kernel of paths 2 to 4: aligned 16-byte SSE2 stores of a cleared register.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "dsp/zero_fill.h"

namespace sonvik {
namespace {

// Stores one zero word at any alignment and returns the address after it.
template <class Word>
unsigned char* StoreZero(unsigned char* at) {
  const Word zero = 0;
  std::memcpy(at, &zero, sizeof zero);
  return at + sizeof zero;
}

// 0 to 15 bytes at any alignment: two overlapping stores cover 8 to 15 and 4 to 7 bytes.
void ClearTail(unsigned char* p, std::size_t left) {
  if (left >= 8) {
    StoreZero<std::uint64_t>(p + left - 8);
    if (left > 8) StoreZero<std::uint64_t>(p);
  } else if (left >= 4) {
    StoreZero<std::uint32_t>(p + left - 4);
    if (left > 4) StoreZero<std::uint32_t>(p);
  } else {
    for (; left > 0; --left) *p++ = 0;
  }
}

}  // namespace

void* ZeroFillKernelSse2(void* block, int bytes) {
  auto* p = static_cast<unsigned char*>(block);
  std::size_t left = static_cast<std::size_t>(bytes);
  const __m128i zero = _mm_setzero_si128();
  if (left >= 16) {
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(p) % 16;
    if (misalignment != 0) {
      const std::size_t k = 16 - misalignment;
      if (k & 1) p = StoreZero<std::uint8_t>(p);
      if (k & 2) p = StoreZero<std::uint16_t>(p);
      if (k & 4) p = StoreZero<std::uint32_t>(p);
      if (k & 8) p = StoreZero<std::uint64_t>(p);
      left -= k;
      if (left == 0) return block;
    }
    bool nonTemporal = false;
    if (left > static_cast<std::size_t>(kSse2NonTemporalMinimumBytes)) {
      const int threshold = LargeCacheThreshold();
      nonTemporal = threshold > 0 && left >= static_cast<std::size_t>(threshold);
    }
    if (nonTemporal) {
      for (; left >= 16; left -= 16, p += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), zero);
      }
      _mm_sfence();
    } else {
      for (; left >= 64; left -= 64, p += 64) {
        auto* at = reinterpret_cast<__m128i*>(p);
        _mm_store_si128(at, zero);
        _mm_store_si128(at + 1, zero);
        _mm_store_si128(at + 2, zero);
        _mm_store_si128(at + 3, zero);
      }
      for (; left >= 16; left -= 16, p += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), zero);
      }
    }
  }
  ClearTail(p, left);
  return block;
}

}  // namespace sonvik
