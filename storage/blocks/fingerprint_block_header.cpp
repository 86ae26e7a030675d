/*
 * Compares two headers member by member, allowing spans a small difference.
 */
#include "storage/blocks/fingerprint_block_header.h"

namespace sonvik {

bool operator==(const CFingerprintBlockHeader& a, const CFingerprintBlockHeader& b) {
  // An object equals itself even when its span is NaN, which fails both span comparisons below.
  if (&a == &b) return true;
  const double difference = a.span - b.span;
  return a.timeStamp == b.timeStamp && difference > -CFingerprintBlockHeader::kSpanTolerance &&
         difference < CFingerprintBlockHeader::kSpanTolerance && a.extraValue == b.extraValue &&
         a.streamId == b.streamId;
}

}  // namespace sonvik
