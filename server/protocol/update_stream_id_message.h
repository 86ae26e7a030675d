#pragma once

#include <string>

#include "runtime/streams/serializable.h"

namespace sonvik {

/// The body of the stream id update (tag 6): the id of the stream that the following blocks belong
/// to, one String.
class CUpdateStreamIdMessage : public CSerializable {
 public:
  /// Replaces the stream id with a copy of `streamId`.
  void SetStreamId(const std::string& streamId) { streamId_ = streamId; }
  const std::string& GetStreamId() const { return streamId_; }

  void Serialize(CBinaryWriter& writer) const override;
  void Deserialize(CBinaryReader& reader) override;

 private:
  std::string streamId_;
};

}  // namespace sonvik
