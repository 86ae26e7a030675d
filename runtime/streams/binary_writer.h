#pragma once

#include <cstdint>
#include <string_view>

namespace sonvik {

/// Field-by-field writer of the system's binary encoding: numbers little-endian, a Bool as one of
/// two UInt32 markers, a UInt64 as its high UInt32 then its low UInt32, a String as a UInt32 byte
/// count (at most 4000) and its bytes. A message is the plain concatenation of its fields.
///
/// No operation returns a result: an implementation keeps its failure and ignores later writes.
/// An implementation is used by one thread at a time. The order of the operations is fixed.
class CBinaryWriter {
 public:
  virtual ~CBinaryWriter() = default;

  /// The high 32 bits through `WriteUInt32`, then the low 32 bits.
  virtual void WriteUInt64(const uint64_t& value) = 0;
  /// With `withLength`, `length` through `WriteUInt32` first; then the `length` bytes of `data`.
  virtual void WriteBytes(const void* data, uint32_t length, bool withLength) = 0;
  /// The UInt32 marker of `value`.
  virtual void WriteBool(bool value) = 0;
  /// The byte count and the bytes, no terminator. A text over 4000 bytes is refused whole.
  virtual void WriteString(std::string_view text) = 0;
  virtual void WriteDouble(double value) = 0;
  virtual void WriteFloat(float value) = 0;
  virtual void WriteUInt32(uint32_t value) = 0;
  virtual void WriteInt32(int32_t value) = 0;
  virtual void WriteUInt16(uint16_t value) = 0;
  virtual void WriteUInt8(uint8_t value) = 0;
};

}  // namespace sonvik
