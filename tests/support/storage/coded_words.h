#pragma once

// The fingerprint code read bit by bit against the expected codes (never the table under test),
// written from the format alone: a cursor over a bit stream, one coded run of words, and the
// packed block of the server protocol, which is two such runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace sonvik::test {

/// A position in a bit stream whose bit p is bit p mod 8 of byte p / 8. It does not own the
/// bytes. A plain value: copy it to try a read and keep the copy only when the read succeeds.
class BitCursor {
 public:
  explicit BitCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  int64_t Position() const { return position_; }
  int64_t Remaining() const { return static_cast<int64_t>(bytes_.size()) * 8 - position_; }
  /// Bit `p` of the stream, wherever the cursor stands; `p` must lie inside it.
  uint32_t Bit(int64_t p) const { return (bytes_[static_cast<size_t>(p / 8)] >> (p % 8)) & 1u; }
  /// The next `count` bits (at most 32), the first as bit 0; false, moving nothing, when fewer
  /// remain.
  bool Take(int count, uint32_t& value);

 private:
  std::span<const uint8_t> bytes_;
  int64_t position_ = 0;
};

/// One coded run of sub-fingerprints: the first word as 32 raw bits, each later one as its XOR
/// with the word before it, four byte codes, low byte first. A plain value, as BitCursor.
class CodedWordReader {
 public:
  /// The next word of the run from `bits`; false when the bits run out or 16 of them hold no
  /// code (the cursor then stands somewhere inside the failed word).
  bool Next(BitCursor& bits, uint32_t& word);

 private:
  bool first_ = true;
  uint32_t previous_ = 0;
};

/// The 512 words of a packed block's bytes: the run of words 0-255, then, from the next bit, the
/// run of words 256, 259, ..., 511, each filling itself and the two words after it. Nothing when
/// either run does not decode or the two do not end in the last byte.
std::optional<std::array<uint32_t, 512>> ReadPackedBlock(std::span<const uint8_t> bytes);

}  // namespace sonvik::test
