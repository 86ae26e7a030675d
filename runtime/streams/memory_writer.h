#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/streams/communication_status.h"
#include "runtime/streams/field_writer.h"

namespace sonvik {

/// Collects the fields of one message in a growing byte buffer. The buffer starts at 1024 zero
/// bytes; a field that does not fit grows it by the field's size plus 1024, and it never shrinks,
/// so a writer reused for message after message stops allocating once it has seen the largest.
///
/// The status is sticky: a text over 4000 bytes sets kCommunicationStringTooLong, writes nothing
/// of it, and every later write does nothing; what was buffered before stays. Used by one thread at
/// a time.
class CMemoryWriter : public CFieldWriter {
 public:
  static constexpr size_t kInitialCapacity = 1024;
  static constexpr size_t kGrowthReserve = 1024;

  CMemoryWriter();

  bool IsOk() const { return status_ == kCommunicationSuccess; }
  CommunicationStatus GetError() const { return status_; }

  /// The buffered bytes; valid until the next write or `Clear`.
  std::span<const uint8_t> GetBytes() const { return {buffer_.data(), length_}; }
  size_t GetLength() const { return length_; }
  size_t GetCapacity() const { return buffer_.size(); }

  /// Forgets the buffered bytes and any failure; the capacity stays.
  void Clear();

 protected:
  void AppendField(const void* bytes, size_t size) override;
  void RefuseString() override;

  void SetStatus(CommunicationStatus status) { status_ = status; }

 private:
  std::vector<uint8_t> buffer_;
  size_t length_ = 0;
  CommunicationStatus status_ = kCommunicationSuccess;
};

}  // namespace sonvik
