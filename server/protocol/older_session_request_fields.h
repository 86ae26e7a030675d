#pragma once

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

// The fields with which both older layouts of the session request body begin: UInt32 version,
// Int32 mode, Int32 session value, Int32 block limit, String stream id, Bool first flag. One home
// for their order, shared by the two layouts and by the current body's assignment from them.

template <typename TOlder>
void WriteOlderSessionRequestFields(CBinaryWriter& writer, const TOlder& body) {
  writer.WriteUInt32(body.bodyVersion);
  writer.WriteInt32(body.mode);
  writer.WriteInt32(body.sessionValue);
  writer.WriteInt32(body.blockLimit);
  writer.WriteString(body.streamId);
  writer.WriteBool(body.optionFlag1);
}

template <typename TOlder>
void ReadOlderSessionRequestFields(CBinaryReader& reader, TOlder& body) {
  reader.ReadUInt32(body.bodyVersion);
  reader.ReadInt32(body.mode);
  reader.ReadInt32(body.sessionValue);
  reader.ReadInt32(body.blockLimit);
  reader.ReadString(body.streamId);
  reader.ReadBool(body.optionFlag1);
}

/// The current body from an older layout's shared fields: the block limit goes into both the
/// block limit and the third option value; every other field takes its default.
template <typename TBody, typename TOlder>
void AssignOlderSessionRequestFields(TBody& body, const TOlder& older) {
  body = TBody();
  body.bodyVersion = older.bodyVersion;
  body.mode = older.mode;
  body.sessionValue = older.sessionValue;
  body.blockLimit = older.blockLimit;
  body.optionValue3 = older.blockLimit;
  body.streamId = older.streamId;
  body.optionFlag1 = older.optionFlag1;
}

}  // namespace sonvik
