#include "server/protocol/fingerprint_reply_message_with_meta_data.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

void CFingerprintReplyMessageWithMetaData::Serialize(CBinaryWriter& writer) const {
  writer.WriteUInt32(static_cast<uint32_t>(results.size()));
  for (const CMatchResult& result : results) {
    result.Serialize(writer);
  }
}

void CFingerprintReplyMessageWithMetaData::Deserialize(CBinaryReader& reader) {
  uint32_t count = 0;
  reader.ReadUInt32(count);
  results.clear();
  if (!reader.IsOk()) {
    return;
  }
  if (count > kMaxResults) {
    reader.ReportMalformedData();
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    CMatchResult result;
    result.Deserialize(reader);
    if (!reader.IsOk()) {
      return;
    }
    results.push_back(result);
  }
}

}  // namespace sonvik
