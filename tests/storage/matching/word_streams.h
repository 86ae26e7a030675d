#pragma once

// Sub-fingerprint streams for the matching tests, as words and as the bytes the records hold.

#include <cstdint>
#include <cstring>
#include <vector>

namespace sonvik::test {

/// `count` words that differ from each other in about half their bits, the same for a seed.
inline std::vector<uint32_t> DistinctWords(size_t count, uint32_t seed) {
  std::vector<uint32_t> words(count);
  for (uint32_t& word : words) {
    seed = seed * 1664525u + 1013904223u;
    word = seed ^ (seed >> 15);
  }
  return words;
}

/// The little-endian words of a byte stream, of any alignment.
inline std::vector<uint32_t> Words(const uint8_t* bytes, uint32_t length) {
  std::vector<uint32_t> words(length / 4);
  if (!words.empty()) std::memcpy(words.data(), bytes, words.size() * 4);
  return words;
}

}  // namespace sonvik::test
