#pragma once

#include <cstdint>
#include <string>

namespace sonvik {

/// Field-by-field reader of the encoding that `CBinaryWriter` writes. The reader must know the
/// layout it expects: the stream carries no framing.
///
/// The reads return nothing; an implementation keeps a sticky status, tested with `IsOk`. Once it
/// has failed, every later read does nothing. Each destination is owned by the caller; bytes that
/// had arrived before a failure stay in it, except where an operation says it is left unchanged.
/// An implementation is used by one thread at a time. The order of the operations is fixed.
class CBinaryReader {
 public:
  virtual ~CBinaryReader() = default;

  /// The high word, then the low word; `value` is stored only when both arrived.
  virtual void ReadUInt64(uint64_t& value) = 0;
  /// With `withLength`, a UInt32 first that must equal `length` (else malformed data, and nothing
  /// more is read); then `length` bytes into `data`, which must hold them.
  virtual void ReadBytes(void* data, uint32_t length, bool withLength) = 0;
  /// One UInt32 marker; any other word is malformed data and leaves `value` unchanged.
  virtual void ReadBool(bool& value) = 0;
  /// The byte count (over 4000 is malformed data and leaves `text` unchanged), then the bytes.
  /// A reader that has already failed leaves `text` empty.
  virtual void ReadString(std::string& text) = 0;
  virtual void ReadDouble(double& value) = 0;
  virtual void ReadFloat(float& value) = 0;
  virtual void ReadUInt32(uint32_t& value) = 0;
  virtual void ReadInt32(int32_t& value) = 0;
  virtual void ReadUInt16(uint16_t& value) = 0;
  virtual void ReadUInt8(uint8_t& value) = 0;
  /// True while nothing has failed.
  virtual bool IsOk() const = 0;
  /// For a record that finds a field it cannot accept (a count out of range, an unknown tag):
  /// puts the reader in the malformed-data state unless it has failed already, so that nothing
  /// more is read and the caller sees the failure through `IsOk`.
  virtual void ReportMalformedData() = 0;
};

}  // namespace sonvik
