#pragma once

#include <cstdint>
#include <vector>

namespace sonvik::test {

/// Builds the little-endian bytes a record is expected to write, field by field.
class ExpectedBytes {
 public:
  ExpectedBytes& UInt8(uint8_t value) { return Append(value, 1); }
  ExpectedBytes& UInt16(uint16_t value) { return Append(value, 2); }
  ExpectedBytes& UInt32(uint32_t value) { return Append(value, 4); }
  ExpectedBytes& Int32(int32_t value) { return Append(static_cast<uint32_t>(value), 4); }
  const std::vector<uint8_t>& Get() const { return bytes_; }

 private:
  ExpectedBytes& Append(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace sonvik::test
