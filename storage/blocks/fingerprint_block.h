#pragma once

#include <cstdint>

#include "runtime/streams/serializable.h"
#include "storage/blocks/fingerprint_block_header.h"

namespace sonvik {

/// The unit in which fingerprints are stored and sent: kWords u32 words inline, the first
/// kSubFingerprints holding consecutive sub-fingerprints of one stream, on a header. The blocks
/// this library makes leave the other words 0, but a block carries and copies whatever they hold.
///
/// A plain value: no heap memory but the stream id, copied by value, destroyed whole through
/// either base. One object is used by one thread at a time.
class CFingerprintBlock : public CFingerprintBlockHeader, public CSerializable {
 public:
  static constexpr int kWords = 512;
  static constexpr int kSubFingerprints = 256;
  static constexpr uint32_t kBytes = kWords * 4;

  /// Header defaults and kWords zero words.
  CFingerprintBlock() = default;
  /// Header defaults and a copy of the kWords words at `words`.
  explicit CFingerprintBlock(const uint32_t* words);
  CFingerprintBlock(const CFingerprintBlock&) = default;
  CFingerprintBlock& operator=(const CFingerprintBlock&) = default;
  ~CFingerprintBlock() override = default;

  /// A UInt32 of kBytes, then the words in memory order (little-endian, word 0 first). The header
  /// is not part of it.
  void Serialize(CBinaryWriter& writer) const override;
  /// Reads that form; a length word other than kBytes is the reader's malformed data and the words
  /// are left as the reader leaves them. The header is not touched.
  void Deserialize(CBinaryReader& reader) override;

  uint32_t words[kWords] = {};
};

}  // namespace sonvik
