#pragma once

#include <cstdint>
#include <utility>

#include "runtime/streams/serializable.h"
#include "server/protocol/message_tag.h"

namespace sonvik {

/// One message of the protocol: its tag and a body of type TBody (one instantiation for each pair
/// of tag and body). Sending writes the tag and then the body in one record. Receiving reads the
/// body only, because the receiver has read the tag by itself to learn which body follows.
///
/// The message owns its body; fill it through `GetBody` before a send, read it after a receive.
/// One object is used by one thread at a time.
template <typename TBody>
class CTaggedMessage : public CSerializable {
 public:
  /// The body is built from `bodyArguments` (default-constructed without any).
  template <typename... TArguments>
  explicit CTaggedMessage(uint32_t tag, TArguments&&... bodyArguments)
      : tag_(tag), body_(std::forward<TArguments>(bodyArguments)...) {}

  uint32_t GetTag() const { return tag_.tag; }
  TBody& GetBody() { return body_; }
  const TBody& GetBody() const { return body_; }

  void Serialize(CBinaryWriter& writer) const override {
    tag_.Serialize(writer);
    body_.Serialize(writer);
  }

  void Deserialize(CBinaryReader& reader) override { body_.Deserialize(reader); }

 private:
  CMessageTag tag_;
  TBody body_;
};

}  // namespace sonvik
