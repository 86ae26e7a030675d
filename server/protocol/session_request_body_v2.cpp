/*
 * Puts three fields of its own after the prefix shared with the first layout, in both directions.
 */
#include "server/protocol/session_request_body_v2.h"

#include "server/protocol/older_session_request_fields.h"

namespace sonvik {

void CSessionRequestBodyV2::Serialize(CBinaryWriter& writer) const {
  WriteOlderSessionRequestFields(writer, *this);
  writer.WriteBool(optionFlag2);
  writer.WriteInt32(optionValue1);
  writer.WriteBool(optionFlag3);
}

void CSessionRequestBodyV2::Deserialize(CBinaryReader& reader) {
  ReadOlderSessionRequestFields(reader, *this);
  // Reads on where the prefix ended; read earlier, this flag would take the version's bytes.
  reader.ReadBool(optionFlag2);
  reader.ReadInt32(optionValue1);
  reader.ReadBool(optionFlag3);
}

}  // namespace sonvik
