#include "runtime/streams/memory_writer.h"

#include <cstring>

namespace sonvik {

CMemoryWriter::CMemoryWriter() : buffer_(kInitialCapacity, 0) {}

void CMemoryWriter::Clear() {
  length_ = 0;
  status_ = kCommunicationSuccess;
}

void CMemoryWriter::AppendField(const void* bytes, size_t size) {
  if (status_ != kCommunicationSuccess || size == 0) {
    return;
  }
  if (buffer_.size() - length_ < size) {
    buffer_.resize(buffer_.size() + size + kGrowthReserve, 0);
  }
  std::memcpy(buffer_.data() + length_, bytes, size);
  length_ += size;
}

void CMemoryWriter::RefuseString() {
  if (status_ == kCommunicationSuccess) {
    status_ = kCommunicationStringTooLong;
  }
}

}  // namespace sonvik
