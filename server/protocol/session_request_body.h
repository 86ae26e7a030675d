#pragma once

#include <cstdint>
#include <string>

#include "runtime/streams/serializable.h"

namespace sonvik {

class CSessionRequestBodyV1;
class CSessionRequestBodyV2;

/// The session parameters that follow the session request header, sent as a record of its own
/// with no tag in front. Fields go on the wire in the order declared here. The client sets
/// `bodyVersion` to kBodyVersion and the rest from its session parameters; the server alone
/// interprets them. A plain record that copies every field.
class CSessionRequestBody : public CSerializable {
 public:
  /// The layout version that the client sends in `bodyVersion`.
  static constexpr uint32_t kBodyVersion = 0x00010001;

  /// 0, 4, 3, 5, 1, "", false, false, 50, false, -1.
  CSessionRequestBody() = default;
  CSessionRequestBody(const CSessionRequestBody&) = default;
  CSessionRequestBody& operator=(const CSessionRequestBody&) = default;
  ~CSessionRequestBody() override = default;

  /// From an older layout: its UInt32 into `bodyVersion`, its first two Int32 into `mode` and
  /// `sessionValue`, its third into both `blockLimit` and `optionValue3`, its text into
  /// `streamId`, its flag into `optionFlag1`; the rest take the defaults.
  CSessionRequestBody& operator=(const CSessionRequestBodyV1& older);
  /// As from the first layout, and its second flag, last Int32 and last flag into `optionFlag2`,
  /// `optionValue1` and `optionFlag3`; `optionValue2` becomes -1.
  CSessionRequestBody& operator=(const CSessionRequestBodyV2& older);

  void Serialize(CBinaryWriter& writer) const override;
  void Deserialize(CBinaryReader& reader) override;

  uint32_t bodyVersion = 0;
  int32_t mode = 4;
  int32_t sessionValue = 3;
  int32_t blockLimit = 5;
  int32_t optionValue3 = 1;
  std::string streamId;
  bool optionFlag1 = false;
  bool optionFlag2 = false;
  int32_t optionValue1 = 50;
  bool optionFlag3 = false;
  int32_t optionValue2 = -1;
};

}  // namespace sonvik
