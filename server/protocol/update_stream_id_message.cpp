/*
 * Moves one String between the stream id and the wire; the tag in front is written by
 * CTaggedMessage, not here.
 */
#include "server/protocol/update_stream_id_message.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

void CUpdateStreamIdMessage::Serialize(CBinaryWriter& writer) const {
  writer.WriteString(streamId_);
}

void CUpdateStreamIdMessage::Deserialize(CBinaryReader& reader) {
  reader.ReadString(streamId_);
}

}  // namespace sonvik
