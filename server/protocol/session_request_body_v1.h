#pragma once

#include <cstdint>
#include <string>

#include "runtime/streams/serializable.h"

namespace sonvik {

/// The first layout of the session request body. It belongs to the protocol, but the client
/// neither sends nor reads it; `CSessionRequestBody` can be assigned from it. On the wire: UInt32
/// (always 0), three Int32, a String and a Bool. A plain record.
class CSessionRequestBodyV1 : public CSerializable {
 public:
  CSessionRequestBodyV1(int32_t modeValue, int32_t sessionValueValue, int32_t blockLimitValue,
                        const std::string& streamIdText, bool flag)
      : mode(modeValue),
        sessionValue(sessionValueValue),
        blockLimit(blockLimitValue),
        streamId(streamIdText),
        optionFlag1(flag) {}

  void Serialize(CBinaryWriter& writer) const override;
  void Deserialize(CBinaryReader& reader) override;

  /// All six fields equal, the texts by length and bytes.
  bool operator==(const CSessionRequestBodyV1& other) const;

  uint32_t bodyVersion = 0;
  int32_t mode;
  int32_t sessionValue;
  int32_t blockLimit;
  std::string streamId;
  bool optionFlag1;
};

}  // namespace sonvik
