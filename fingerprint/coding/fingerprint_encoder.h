#pragma once

#include <cstdint>

#include "fingerprint/coding/fingerprint_code_table.h"

namespace sonvik {

/// Writes sub-fingerprint streams in coded form: the first word of a stream as 32 raw bits, then
/// each further word as the XOR with its predecessor, cut into four bytes (lowest first), each byte
/// written with the table's code. Stream bit p is bit p mod 32 of word p div 32 of the output.
///
/// The encoder remembers whether the next word starts a stream and the last word it coded, so one
/// stream may be written in several EncodeAt calls, each at the previous start plus the previous
/// result. One encoder serves one thread at a time; it allocates nothing.
class CFingerprintEncoder {
 public:
  /// Codes with `table`, which must outlive the encoder. The next word starts a stream.
  explicit CFingerprintEncoder(CFingerprintCodeTable* table);

  /// The next word starts a new stream.
  void Reset();

  /// Reset, then EncodeAt(words, count, out, 0).
  int64_t Encode(const uint32_t* words, int32_t count, uint32_t* out);

  /// Appends the coded form of `count` words at stream bit `startBit` (0 or more) of `out` and
  /// returns the number of bits written (0 for a count of 0 or below, writing nothing).
  /// In the word that holds `startBit` the bits below it are kept. Every word the writer moves into
  /// is overwritten, the last one too: the word that holds the end position is 0 above the last
  /// code (all 0 when the stream ends on a word boundary), and later words are not touched. So
  /// `out` must have room for (startBit + MaxCodedBits(count)) / 32 + 1 words.
  int64_t EncodeAt(const uint32_t* words, int32_t count, uint32_t* out, int64_t startBit);

 private:
  const uint32_t* tableWords_;
  bool first_ = true;
  uint32_t previous_ = 0;
};

}  // namespace sonvik
