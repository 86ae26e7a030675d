#include "server/protocol/fingerprint_block_message.h"

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"
#include "storage/blocks/packed_fingerprint_block.h"

namespace sonvik {

static_assert(CFingerprintBlockMessage::kMaxPackedBytes == CPackedFingerprintBlock::kDataBytes);

void CFingerprintBlockMessage::Serialize(CBinaryWriter& writer) const {
  CPackedFingerprintBlock packed;
  PackFingerprintBlock(packed, words);
  writer.WriteInt32(static_cast<int32_t>(packed.byteCount));
  writer.WriteBytes(packed.data, packed.byteCount, false);
  timeStamp.Serialize(writer);
  writer.WriteInt32(extraValue);
}

void CFingerprintBlockMessage::Deserialize(CBinaryReader& reader) {
  // Cleared in full: the decoder may read past the received bytes, and must find zeros there.
  CPackedFingerprintBlock packed;
  int32_t byteCount = 0;
  reader.ReadInt32(byteCount);
  if (!reader.IsOk()) {
    return;
  }
  if (byteCount < 0 || byteCount > kMaxPackedBytes) {
    reader.ReportMalformedData();
    return;
  }
  reader.ReadBytes(packed.data, static_cast<uint32_t>(byteCount), false);
  timeStamp.Deserialize(reader);
  reader.ReadInt32(extraValue);
  if (reader.IsOk()) {
    UnpackFingerprintBlock(words, packed.data);
  }
}

}  // namespace sonvik
