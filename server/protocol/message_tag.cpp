#include "server/protocol/message_tag.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

void CMessageTag::Serialize(CBinaryWriter& writer) const {
  writer.WriteInt32(static_cast<int32_t>(tag));
}

void CMessageTag::Deserialize(CBinaryReader& reader) {
  int32_t value = static_cast<int32_t>(tag);
  reader.ReadInt32(value);
  tag = static_cast<uint32_t>(value);
}

}  // namespace sonvik
