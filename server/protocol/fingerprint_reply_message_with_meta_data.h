#pragma once

#include <cstdint>
#include <vector>

#include "runtime/streams/serializable.h"
#include "server/protocol/match_result.h"

namespace sonvik {

/// The body of the identification reply (tag 7): the server's matches for what the client sent.
/// On the wire: a UInt32 count, then that many match results. A plain value that owns its results
/// and copies deeply.
class CFingerprintReplyMessageWithMetaData : public CSerializable {
 public:
  /// The largest count a reader accepts; a larger one is malformed data.
  static constexpr uint32_t kMaxResults = 65536;

  CFingerprintReplyMessageWithMetaData() = default;
  CFingerprintReplyMessageWithMetaData(const CFingerprintReplyMessageWithMetaData&) = default;
  /// Replaces `results` with a copy of the other's; assigning a message to itself changes nothing.
  CFingerprintReplyMessageWithMetaData& operator=(const CFingerprintReplyMessageWithMetaData&) =
      default;
  /// Takes the other's results, leaving it empty.
  CFingerprintReplyMessageWithMetaData(CFingerprintReplyMessageWithMetaData&&) noexcept = default;
  CFingerprintReplyMessageWithMetaData& operator=(CFingerprintReplyMessageWithMetaData&&) noexcept =
      default;
  ~CFingerprintReplyMessageWithMetaData() override = default;

  void Serialize(CBinaryWriter& writer) const override;
  /// Empties `results`, then appends each result as it arrives whole: after a failure they hold
  /// the results read before it. A count above kMaxResults is malformed data and reads no result.
  /// Nothing is reserved from the count, so a count that the stream does not back costs nothing.
  void Deserialize(CBinaryReader& reader) override;

  std::vector<CMatchResult> results;
};

}  // namespace sonvik
