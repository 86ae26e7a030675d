/*
 * Decodes runs of coded words from a bit stream. ReadPackedBlock moves one cursor through two
 * readers in turn, so the second run starts at the bit where the first ended, yet opens with a raw
 * word of its own.
 */
#include "tests/support/storage/coded_words.h"

#include <map>
#include <utility>

#include "tests/support/fingerprint/expected_codes.h"

namespace sonvik::test {
namespace {

constexpr int kLongestCode = 16;
constexpr int kHeadWords = 256;
constexpr int kTailWords = 86;
constexpr int kTailStride = 3;

// The expected code as (length, code) -> byte value.
const std::map<std::pair<int, uint32_t>, uint8_t>& Codes() {
  // The length belongs to the key because codes of different lengths can have the same number, as
  // 0 and 00 do.
  static const std::map<std::pair<int, uint32_t>, uint8_t> codes = [] {
    std::map<std::pair<int, uint32_t>, uint8_t> map;
    for (int b = 0; b < 256; ++b) {
      map[{kExpectedCodes[b].length, kExpectedCodes[b].code}] = static_cast<uint8_t>(b);
    }
    return map;
  }();
  return codes;
}

}  // namespace

bool BitCursor::Take(int count, uint32_t& value) {
  if (Remaining() < count) return false;
  value = 0;
  for (int i = 0; i < count; ++i) value |= Bit(position_ + i) << i;
  position_ += count;
  return true;
}

bool CodedWordReader::Next(BitCursor& bits, uint32_t& word) {
  if (first_) {
    if (!bits.Take(32, word)) return false;
    first_ = false;
  } else {
    uint32_t change = 0;
    for (int k = 0; k < 4; ++k) {
      uint32_t code = 0;
      int length = 0;
      for (;;) {
        uint32_t bit = 0;
        // The length is tested first, so a seventeenth bit is never taken.
        if (length == kLongestCode || !bits.Take(1, bit)) return false;
        code |= bit << length++;
        const auto found = Codes().find({length, code});
        if (found != Codes().end()) {
          change |= static_cast<uint32_t>(found->second) << (8 * k);
          break;
        }
      }
    }
    // A change of 0x01 after the word 0x0F gives 0x0E.
    word = change ^ previous_;
  }
  previous_ = word;
  return true;
}

std::optional<std::array<uint32_t, 512>> ReadPackedBlock(std::span<const uint8_t> bytes) {
  std::array<uint32_t, 512> words{};
  BitCursor bits(bytes);
  CodedWordReader head;
  for (int i = 0; i < kHeadWords; ++i) {
    if (!head.Next(bits, words[i])) return std::nullopt;
  }
  CodedWordReader tail;
  for (int k = 0; k < kTailWords; ++k) {
    uint32_t word = 0;
    if (!tail.Next(bits, word)) return std::nullopt;
    // The last round, k = 85, starts at 511 and fills that word alone.
    for (int i = kHeadWords + kTailStride * k; i < kHeadWords + kTailStride * (k + 1) && i < 512;
         ++i) {
      words[static_cast<size_t>(i)] = word;
    }
  }
  // Rounds up to whole bytes: a run ending after 9 bits needs exactly 2 bytes. The values of the
  // padding bits are not checked.
  if ((bits.Position() + 7) / 8 != static_cast<int64_t>(bytes.size())) return std::nullopt;
  return words;
}

}  // namespace sonvik::test
