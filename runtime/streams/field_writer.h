#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/streams/binary_writer.h"

namespace sonvik {

/// The one home of the field encoding on the writing side. Every concrete writer (the memory and
/// socket writers here, the file writer of the `.fp` files) derives from it and supplies only where
/// the bytes go; the composite fields are built from the writer's own `WriteUInt32`, so the bytes
/// of a field are the same whatever the destination.
class CFieldWriter : public CBinaryWriter {
 public:
  void WriteUInt64(const uint64_t& value) override;
  void WriteBytes(const void* data, uint32_t length, bool withLength) override;
  void WriteBool(bool value) override;
  void WriteString(std::string_view text) override;
  void WriteDouble(double value) override;
  void WriteFloat(float value) override;
  void WriteUInt32(uint32_t value) override;
  void WriteInt32(int32_t value) override;
  void WriteUInt16(uint16_t value) override;
  void WriteUInt8(uint8_t value) override;

 protected:
  /// Appends the `size` bytes of one field (in stream order) to the destination. `size` may be 0.
  virtual void AppendField(const void* bytes, size_t size) = 0;

  /// Called, in place of writing anything, for a text over the String limit. The default writes
  /// nothing and goes on.
  virtual void RefuseString() {}
};

}  // namespace sonvik
