#include "runtime/streams/field_reader.h"

#include "runtime/streams/field_encoding.h"

namespace sonvik {

void CFieldReader::Fail(CommunicationStatus status) {
  if (status_ == kCommunicationSuccess) {
    status_ = status;
  }
}

void CFieldReader::Receive(void* destination, size_t size) {
  if (status_ != kCommunicationSuccess || size == 0) {
    return;
  }
  Fail(ReceiveField(destination, size));
}

void CFieldReader::ReadUInt64(uint64_t& value) {
  uint32_t high = 0;
  uint32_t low = 0;
  ReadUInt32(high);
  ReadUInt32(low);
  if (IsOk()) {
    value = (static_cast<uint64_t>(high) << 32) | low;
  }
}

void CFieldReader::ReadBytes(void* data, uint32_t length, bool withLength) {
  if (withLength) {
    uint32_t announced = 0;
    ReadUInt32(announced);
    if (IsOk() && announced != length) {
      Fail(kCommunicationMalformedData);
    }
  }
  Receive(data, length);
}

void CFieldReader::ReadBool(bool& value) {
  uint32_t word = 0;
  ReadUInt32(word);
  if (!IsOk()) {
    return;
  }
  if (word == kBoolTrueMarker) {
    value = true;
  } else if (word == kBoolFalseMarker) {
    value = false;
  } else {
    Fail(kCommunicationMalformedData);
  }
}

void CFieldReader::ReadString(std::string& text) {
  uint32_t length = 0;
  ReadUInt32(length);
  if (!IsOk()) {
    // No length arrived (or only part of one): the text is empty rather than a guess.
    text.clear();
    return;
  }
  if (length > kMaxStringLength) {
    Fail(kCommunicationMalformedData);
    return;
  }
  text.resize(length);
  Receive(text.data(), length);
}

void CFieldReader::ReadDouble(double& value) {
  Receive(&value, sizeof value);
}

void CFieldReader::ReadFloat(float& value) {
  Receive(&value, sizeof value);
}

void CFieldReader::ReadUInt32(uint32_t& value) {
  Receive(&value, sizeof value);
}

void CFieldReader::ReadInt32(int32_t& value) {
  Receive(&value, sizeof value);
}

void CFieldReader::ReadUInt16(uint16_t& value) {
  Receive(&value, sizeof value);
}

void CFieldReader::ReadUInt8(uint8_t& value) {
  Receive(&value, sizeof value);
}

}  // namespace sonvik
