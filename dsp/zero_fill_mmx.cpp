// The zero-fill kernels of path 1: 8-byte MMX stores of a cleared register, ordinary or
// non-temporal. Both end with EMMS so that x87 code may follow.

#include <mmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

#include "dsp/zero_fill.h"

namespace sonvik {
namespace {

void StoreWord(unsigned char* at) {
  const std::uint32_t zero = 0;
  std::memcpy(at, &zero, sizeof zero);
}

template <bool kNonTemporal>
void StoreQuad(unsigned char* at, __m64 zero) {
  if constexpr (kNonTemporal) {
    _mm_stream_pi(reinterpret_cast<__m64*>(at), zero);
  } else {
    std::memcpy(at, &zero, sizeof zero);
  }
}

template <bool kNonTemporal>
void* ClearMmx(void* block, int bytes) {
  auto* p = static_cast<unsigned char*>(block);
  std::size_t left = static_cast<std::size_t>(bytes);
  if (kNonTemporal && left < 8) {
    for (; left > 0; --left) *p++ = 0;
    return block;
  }
  const __m64 zero = _mm_setzero_si64();
  if (left >= 64) {
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(p) % 8;
    if (misalignment != 0) {
      // One unaligned store covers the bytes up to the boundary.
      std::memcpy(p, &zero, sizeof zero);
      p += 8 - misalignment;
      left -= 8 - misalignment;
    }
    for (; left >= 64; left -= 64, p += 64) {
      for (int quad = 0; quad < 8; ++quad) StoreQuad<kNonTemporal>(p + 8 * quad, zero);
    }
  }
  // The tail: groups of four, two and one quads, then a word and single bytes.
  for (std::size_t quads = 4; quads >= 1; quads /= 2) {
    if (left < 8 * quads) continue;
    for (std::size_t quad = 0; quad < quads; ++quad) StoreQuad<kNonTemporal>(p + 8 * quad, zero);
    p += 8 * quads;
    left -= 8 * quads;
  }
  if (left >= 4) {
    StoreWord(p);
    p += 4;
    left -= 4;
  }
  for (; left > 0; --left) *p++ = 0;
  if constexpr (kNonTemporal) _mm_sfence();
  _mm_empty();
  return block;
}

}  // namespace

void* ZeroFillKernelMmx(void* block, int bytes) {
  return ClearMmx<false>(block, bytes);
}

void* ZeroFillKernelMmxNonTemporal(void* block, int bytes) {
  return ClearMmx<true>(block, bytes);
}

}  // namespace sonvik
