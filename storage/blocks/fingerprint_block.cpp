/*
 * Copies a block's words in and moves them through the binary streams.
 */
#include "storage/blocks/fingerprint_block.h"

#include <cstring>

#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"

namespace sonvik {

CFingerprintBlock::CFingerprintBlock(const uint32_t* from) {
  std::memcpy(words, from, kBytes);
}

// The flag true puts the length word before the bytes; Deserialize passes the same flag to expect
// it.
void CFingerprintBlock::Serialize(CBinaryWriter& writer) const {
  writer.WriteBytes(words, kBytes, true);
}

void CFingerprintBlock::Deserialize(CBinaryReader& reader) {
  reader.ReadBytes(words, kBytes, true);
}

}  // namespace sonvik
