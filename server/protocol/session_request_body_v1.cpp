/*
 * Leaves both directions to the helpers shared with the second layout, so a change to their field
 * order changes both layouts.
 */
#include "server/protocol/session_request_body_v1.h"

#include "server/protocol/older_session_request_fields.h"

namespace sonvik {

void CSessionRequestBodyV1::Serialize(CBinaryWriter& writer) const {
  WriteOlderSessionRequestFields(writer, *this);
}

bool CSessionRequestBodyV1::operator==(const CSessionRequestBodyV1& other) const {
  // The version counts too: bodies with the same parameters but different versions are unequal.
  return bodyVersion == other.bodyVersion && mode == other.mode &&
         sessionValue == other.sessionValue && blockLimit == other.blockLimit &&
         streamId == other.streamId && optionFlag1 == other.optionFlag1;
}

void CSessionRequestBodyV1::Deserialize(CBinaryReader& reader) {
  ReadOlderSessionRequestFields(reader, *this);
}

}  // namespace sonvik
