#include "server/protocol/match_result.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"
#include "runtime/text/numbers.h"

namespace sonvik {

void CMatchResult::Serialize(CBinaryWriter& writer) const {
  writer.WriteFloat(offset);
  writer.WriteFloat(score);
  // Low half first: the reverse of the UInt64 field form.
  writer.WriteUInt32(songId.low);
  writer.WriteUInt32(songId.high);
  writer.WriteBool(hasMetaData);
  if (hasMetaData) {
    writer.WriteString(metaData1);
    writer.WriteString(metaData2);
    writer.WriteString(metaData3);
  }
}

void CMatchResult::Deserialize(CBinaryReader& reader) {
  reader.ReadFloat(offset);
  reader.ReadFloat(score);
  reader.ReadUInt32(songId.low);
  reader.ReadUInt32(songId.high);
  reader.ReadBool(hasMetaData);
  if (reader.IsOk() && hasMetaData) {
    reader.ReadString(metaData1);
    reader.ReadString(metaData2);
    reader.ReadString(metaData3);
  }
}

bool CMatchResult::operator==(const CMatchResult& other) const {
  return IsApproxEqual(offset, other.offset, kTolerance) &&
         IsApproxEqual(score, other.score, kTolerance) && songId.low == other.songId.low &&
         songId.high == other.songId.high && metaData1 == other.metaData1 &&
         metaData2 == other.metaData2 && metaData3 == other.metaData3 &&
         hasMetaData == other.hasMetaData;
}

CTimeOfDay CMatchResult::GetOffsetTime() const {
  CTimeOfDay time(0, 0, 0, 0);
  time.SetSeconds(static_cast<double>(offset));
  return time;
}

}  // namespace sonvik
