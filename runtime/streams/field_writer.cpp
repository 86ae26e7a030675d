#include "runtime/streams/field_writer.h"

#include "runtime/streams/field_encoding.h"

namespace sonvik {

void CFieldWriter::WriteUInt64(const uint64_t& value) {
  // High half first: the order the peers and the stored files have always used, which is not the
  // little-endian form of the 64-bit number.
  WriteUInt32(static_cast<uint32_t>(value >> 32));
  WriteUInt32(static_cast<uint32_t>(value));
}

void CFieldWriter::WriteBytes(const void* data, uint32_t length, bool withLength) {
  if (withLength) {
    WriteUInt32(length);
  }
  AppendField(data, length);
}

void CFieldWriter::WriteBool(bool value) {
  WriteUInt32(value ? kBoolTrueMarker : kBoolFalseMarker);
}

void CFieldWriter::WriteString(std::string_view text) {
  if (text.size() > kMaxStringLength) {
    RefuseString();
    return;
  }
  WriteBytes(text.data(), static_cast<uint32_t>(text.size()), true);
}

void CFieldWriter::WriteDouble(double value) {
  AppendField(&value, sizeof value);
}

void CFieldWriter::WriteFloat(float value) {
  AppendField(&value, sizeof value);
}

void CFieldWriter::WriteUInt32(uint32_t value) {
  AppendField(&value, sizeof value);
}

void CFieldWriter::WriteInt32(int32_t value) {
  AppendField(&value, sizeof value);
}

void CFieldWriter::WriteUInt16(uint16_t value) {
  AppendField(&value, sizeof value);
}

void CFieldWriter::WriteUInt8(uint8_t value) {
  AppendField(&value, sizeof value);
}

}  // namespace sonvik
