/*
 * Stores the reply's one Int32 without judging it: a refusing 3 is read the same way as 0.
 */
#include "server/protocol/session_reply_message.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

void CSessionReplyMessage::Serialize(CBinaryWriter& writer) const {
  writer.WriteInt32(status);
}

void CSessionReplyMessage::Deserialize(CBinaryReader& reader) {
  reader.ReadInt32(status);
}

}  // namespace sonvik
