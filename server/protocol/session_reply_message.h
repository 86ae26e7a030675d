#pragma once

#include <cstdint>

#include "runtime/streams/serializable.h"

namespace sonvik {

/// The body of the session reply (tag 3): the server's verdict on the session request, one Int32.
/// 0 and every value outside 1 to 8 accept the session; 1 to 8 refuse it.
class CSessionReplyMessage : public CSerializable {
 public:
  void Serialize(CBinaryWriter& writer) const override;
  void Deserialize(CBinaryReader& reader) override;

  int32_t status = 0;
};

}  // namespace sonvik
