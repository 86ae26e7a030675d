#pragma once

#include <cstdint>
#include <span>

#include "fingerprint/coding/fingerprint_code_table.h"

namespace sonvik {

/// Reads sub-fingerprint streams written by CFingerprintEncoder with the same table.
///
/// The coded input is a span of bytes; stream bit p is bit p mod 8 of byte p div 8, which is the
/// encoder's order of bits in little-endian words. The decoder never reads outside the span: the
/// look-ahead past its end sees 0 bits, and a stream whose codes run past the end is refused. Any
/// alignment is fine, so a reader passes the record exactly as it received it.
///
/// Every bit pattern decodes to some word, so damage shows only in the number of bits consumed:
/// a reader compares that with the lengths in its own header.
///
/// The decoder remembers whether the next word starts a stream and the last word it decoded, so
/// one stream may be read in several DecodeAt calls, each at the previous start plus the previous
/// result. One decoder serves one thread at a time; it allocates nothing after construction.
class CFingerprintDecoder {
 public:
  /// Returned when the codes of the words asked for do not fit in the input.
  static constexpr int64_t kCodedStreamOverrun = -1;

  /// Decodes with `table`, which must outlive the decoder; builds its decode table if needed
  /// (throws std::bad_alloc when that fails). The next word starts a stream.
  explicit CFingerprintDecoder(CFingerprintCodeTable* table);

  /// The next word starts a new stream.
  void Reset();

  /// Reset, then DecodeAt(out, count, in, 0).
  int64_t Decode(uint32_t* out, int32_t count, std::span<const uint8_t> in);

  /// Reads `count` words into `out` from stream bit `startBit` of `in` and returns the number of
  /// bits consumed (0 for a count of 0 or below). Returns kCodedStreamOverrun when the codes run
  /// past the end of `in` or `startBit` lies outside it; `out` then holds the words decoded before
  /// the end, and the stream must be Reset before the decoder is used again.
  /// `out` must have room for `count` words, but decoding stops at the end of `in`: a reader that
  /// refuses a count above MaxCodedWords of its bits (coded_stream.h) allocates and reads
  /// no more than its input can hold.
  int64_t DecodeAt(uint32_t* out, int32_t count, std::span<const uint8_t> in, int64_t startBit);

 private:
  const uint32_t* tableWords_;
  const uint8_t* decodeTable_;
  bool first_ = true;
  uint32_t previous_ = 0;
};

}  // namespace sonvik
