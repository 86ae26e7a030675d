#pragma once

#include <cstdint>
#include <string>

#include "runtime/streams/serializable.h"

namespace sonvik {

/// The second layout of the session request body. It belongs to the protocol, but the client
/// neither sends nor reads it; `CSessionRequestBody` can be assigned from it. On the wire, in the
/// order declared: UInt32, three Int32, a String, two Bool, an Int32 and a Bool. A plain record.
class CSessionRequestBodyV2 : public CSerializable {
 public:
  /// 0, 4, 3, 1, "", false, false, 50, false.
  CSessionRequestBodyV2() = default;

  void Serialize(CBinaryWriter& writer) const override;
  void Deserialize(CBinaryReader& reader) override;

  uint32_t bodyVersion = 0;
  int32_t mode = 4;
  int32_t sessionValue = 3;
  int32_t blockLimit = 1;
  std::string streamId;
  bool optionFlag1 = false;
  bool optionFlag2 = false;
  int32_t optionValue1 = 50;
  bool optionFlag3 = false;
};

}  // namespace sonvik
