/*
 * Handles two Strings in a fixed order; as both have one type, swapping them on one side would
 * exchange the texts unnoticed.
 */
#include "server/protocol/session_request_header.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

void CSessionRequestHeader::Serialize(CBinaryWriter& writer) const {
  writer.WriteString(greeting);
  writer.WriteString(protocolVersion);
}

void CSessionRequestHeader::Deserialize(CBinaryReader& reader) {
  reader.ReadString(greeting);
  reader.ReadString(protocolVersion);
}

}  // namespace sonvik
