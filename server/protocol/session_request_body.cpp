/*
 * Carries the current request body to and from the wire and fills it from either older layout.
 * Serialize and Deserialize must name the same fields in the same order, since no field name goes
 * to the writer or reader.
 */
#include "server/protocol/session_request_body.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"
#include "server/protocol/older_session_request_fields.h"
#include "server/protocol/session_request_body_v1.h"
#include "server/protocol/session_request_body_v2.h"

namespace sonvik {

CSessionRequestBody& CSessionRequestBody::operator=(const CSessionRequestBodyV1& older) {
  AssignOlderSessionRequestFields(*this, older);
  return *this;
}

CSessionRequestBody& CSessionRequestBody::operator=(const CSessionRequestBodyV2& older) {
  AssignOlderSessionRequestFields(*this, older);
  // Must come after the shared assignment, which first resets the whole body to its defaults and
  // would wipe these three.
  optionFlag2 = older.optionFlag2;
  optionValue1 = older.optionValue1;
  optionFlag3 = older.optionFlag3;
  return *this;
}

void CSessionRequestBody::Serialize(CBinaryWriter& writer) const {
  writer.WriteUInt32(bodyVersion);
  writer.WriteInt32(mode);
  writer.WriteInt32(sessionValue);
  writer.WriteInt32(blockLimit);
  // Sits between block limit and stream id, a place the older layouts lack, so their shared
  // helpers do not fit here.
  writer.WriteInt32(optionValue3);
  writer.WriteString(streamId);
  writer.WriteBool(optionFlag1);
  writer.WriteBool(optionFlag2);
  writer.WriteInt32(optionValue1);
  writer.WriteBool(optionFlag3);
  writer.WriteInt32(optionValue2);
}

void CSessionRequestBody::Deserialize(CBinaryReader& reader) {
  reader.ReadUInt32(bodyVersion);
  reader.ReadInt32(mode);
  reader.ReadInt32(sessionValue);
  reader.ReadInt32(blockLimit);
  reader.ReadInt32(optionValue3);
  reader.ReadString(streamId);
  reader.ReadBool(optionFlag1);
  reader.ReadBool(optionFlag2);
  reader.ReadInt32(optionValue1);
  reader.ReadBool(optionFlag3);
  reader.ReadInt32(optionValue2);
}

}  // namespace sonvik
