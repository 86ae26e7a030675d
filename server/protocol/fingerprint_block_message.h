#pragma once

#include <cstdint>

#include "runtime/streams/serializable.h"
#include "runtime/time/date_time.h"
#include "storage/blocks/fingerprint_block.h"

namespace sonvik {

/// The body of the fingerprint block message (tag 4). In memory: the block's 512 words, its time
/// stamp and its extra value, which the sender copies from a fingerprint block. On the wire: an
/// Int32 byte count n (at most 4096), the n bytes of the packed block with no count in front (the
/// packed form keeps words 0-255 and every third word of 256-511), the time stamp (16 bytes) and
/// the extra value (Int32).
class CFingerprintBlockMessage : public CSerializable {
 public:
  /// The words of the block that it carries.
  static constexpr int kWords = CFingerprintBlock::kWords;
  /// The largest byte count that a reader accepts: the size of the packed block's buffer.
  static constexpr int32_t kMaxPackedBytes = 4096;

  /// Zero words, time stamp 0001-01-01 00:00:00.000, extra value -1.
  CFingerprintBlockMessage() = default;

  void Serialize(CBinaryWriter& writer) const override;
  /// A byte count below 0 or above kMaxPackedBytes is malformed data: nothing more is read. The
  /// words are replaced only when the whole body arrived.
  void Deserialize(CBinaryReader& reader) override;

  uint32_t words[kWords] = {};
  CDateTime timeStamp;
  int32_t extraValue = -1;
};

}  // namespace sonvik
