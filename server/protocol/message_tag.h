#pragma once

#include <cstdint>

#include "runtime/streams/serializable.h"

namespace sonvik {

// The tags of the fingerprint server protocol. Every message is its tag (an Int32) followed at once
// by its body; no value other than these is ever sent or accepted.
inline constexpr uint32_t kTagSessionClose = 1;         ///< client to server, empty body
inline constexpr uint32_t kTagSessionRequest = 2;       ///< client to server, header then body
inline constexpr uint32_t kTagSessionReply = 3;         ///< server to client
inline constexpr uint32_t kTagFingerprintBlock = 4;     ///< client to server
inline constexpr uint32_t kTagUpdateStreamId = 6;       ///< client to server
inline constexpr uint32_t kTagIdentificationReply = 7;  ///< server to client

/// The tag in front of every message, read on its own so that the receiver can choose the body.
/// A plain record; one object is used by one thread at a time.
class CMessageTag : public CSerializable {
 public:
  /// 0 for a tag that is about to be read.
  explicit CMessageTag(uint32_t value = 0) : tag(value) {}

  /// The tag as an Int32.
  void Serialize(CBinaryWriter& writer) const override;
  /// Reads an Int32; on failure `tag` keeps what arrived.
  void Deserialize(CBinaryReader& reader) override;

  uint32_t tag;
};

}  // namespace sonvik
