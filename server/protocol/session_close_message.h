#pragma once

#include "runtime/streams/serializable.h"

namespace sonvik {

/// The body of the session close message (tag 1): nothing, so the whole message is its four tag
/// bytes.
class SessionCloseMessage : public CSerializable {
 public:
  void Serialize(CBinaryWriter&) const override {}
  void Deserialize(CBinaryReader&) override {}
};

}  // namespace sonvik
