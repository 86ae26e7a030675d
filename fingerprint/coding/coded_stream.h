#pragma once

#include <bit>
#include <cstdint>

namespace sonvik {

// Coded streams and compressed records are runs of little-endian u32 words, which the coders and
// the compressor read and write in place.
static_assert(std::endian::native == std::endian::little,
              "coded streams are stored as little-endian words");
inline constexpr int kStreamWordBits = 32;
inline constexpr int kStreamWordBytes = 4;
inline constexpr int kStreamByteBits = 8;

// A coded stream of n >= 1 words takes the first word's 32 raw bits, then between 4 bits (four
// one-bit codes of byte 0) and 64 bits (four 16-bit codes) for each further word.
inline constexpr int64_t kRawWordBits = kStreamWordBits;
inline constexpr int64_t kMinCodedWordBits = 4;
inline constexpr int64_t kMaxCodedWordBits = 64;

/// The most bits that `count` words can take coded: what a writer must have room for.
constexpr int64_t MaxCodedBits(int64_t count) {
  return count <= 0 ? 0 : kRawWordBits + kMaxCodedWordBits * (count - 1);
}

/// The most words that `bits` coded bits can hold: a reader refuses a stated count above it
/// before it allocates anything.
constexpr int64_t MaxCodedWords(int64_t bits) {
  return bits < kRawWordBits ? 0 : 1 + (bits - kRawWordBits) / kMinCodedWordBits;
}

}  // namespace sonvik
