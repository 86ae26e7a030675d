#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/streams/field_reader.h"

namespace sonvik {

/// Reads fields from a byte range that the caller owns and keeps alive while the reader is used.
/// Running out of bytes inside a field is the end of the stream (kCommunicationEndOfStream); the
/// bytes that remained are then in the destination, as with a socket whose peer closed.
class CMemoryReader : public CFieldReader {
 public:
  explicit CMemoryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  /// Bytes consumed so far, and bytes still unread.
  size_t GetPosition() const { return position_; }
  size_t GetRemaining() const { return bytes_.size() - position_; }

 protected:
  CommunicationStatus ReceiveField(void* destination, size_t size) override;

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace sonvik
