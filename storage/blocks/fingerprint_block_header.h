#pragma once

#include <cstdint>
#include <string>

#include "runtime/time/date_time.h"

namespace sonvik {

/// What travels beside the sub-fingerprints of a fingerprint block: the stream it comes from, its
/// time stamp, the seconds it covers and one value of the caller's. Also the base of the records
/// that carry identification results. A plain record that owns its text and copies deeply; one
/// object is used by one thread at a time.
class CFingerprintBlockHeader {
 public:
  /// Value of `extraValue` until someone sets it.
  static constexpr int32_t kNoExtraValue = -1;
  /// Spans closer than this (strictly) count as equal.
  static constexpr double kSpanTolerance = 0.0001;

  /// Empty stream id, time stamp 0001-01-01 00:00:00.000, span 0, extra value -1.
  CFingerprintBlockHeader() = default;
  CFingerprintBlockHeader(const CFingerprintBlockHeader&) = default;
  CFingerprintBlockHeader& operator=(const CFingerprintBlockHeader&) = default;
  virtual ~CFingerprintBlockHeader() = default;

  std::string streamId;  ///< name of the stream the block comes from
  CDateTime timeStamp;   ///< the block's time stamp
  double span = 0.0;     ///< seconds that the block's sub-fingerprints cover
  /// Carried, stored and sent with the block; nothing in the library sets it.
  int32_t extraValue = kNoExtraValue;
};

/// Header members only, never the words: equal time stamps, spans within kSpanTolerance, equal
/// extra values and the same stream id bytes.
bool operator==(const CFingerprintBlockHeader& a, const CFingerprintBlockHeader& b);

}  // namespace sonvik
