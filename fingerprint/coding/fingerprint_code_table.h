#pragma once

#include <ace/Token.h>

#include <cstdint>
#include <memory>

namespace sonvik {

/// A variable-length prefix code for the 256 byte values, used to code sub-fingerprint streams.
///
/// Table words (kCodeTableWords u32, not owned, never written):
///   word 0                    the table id
///   word kCodeWordBase + b    the code of byte value b
///   word kLengthWordBase + b  the length of that code in bits, 1 to kMaxCodeBits
/// A code of length L and value c occupies L stream bits, c's bit 0 first; stream bit p is bit
/// p mod 32 of little-endian word p div 32. So the next kMaxCodeBits stream bits, read as a number
/// i, hold the code in their low L bits, and the decode table maps every i to its byte value.
///
/// Any thread may call any operation. The decode table is built once, under the table's lock.
class CFingerprintCodeTable {
 public:
  static constexpr int kCodeTableWords = 513;
  static constexpr int kCodeWordBase = 1;
  static constexpr int kLengthWordBase = 257;
  static constexpr int kMaxCodeBits = 16;
  static constexpr uint32_t kDecodeTableSize = 1u << kMaxCodeBits;

  /// Keeps `tableWords`, which must outlive the table. No decode table yet.
  explicit CFingerprintCodeTable(const uint32_t* tableWords);
  CFingerprintCodeTable(const CFingerprintCodeTable&) = delete;
  CFingerprintCodeTable& operator=(const CFingerprintCodeTable&) = delete;
  virtual ~CFingerprintCodeTable();

  /// The kCodeTableWords table words.
  const uint32_t* GetTable() const { return tableWords_; }

  /// The kDecodeTableSize entries: entry i is the byte value whose code is a prefix, in stream
  /// order, of the kMaxCodeBits bits i. Built on the first call; every call returns the same table,
  /// which lives as long as this object. Throws std::bad_alloc, with nothing built, when the first
  /// call cannot allocate it.
  const uint8_t* GetDecodeTable();

 private:
  const uint32_t* tableWords_;
  std::unique_ptr<uint8_t[]> decodeTable_;
  ACE_Token lock_;
};

}  // namespace sonvik
