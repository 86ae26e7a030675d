#include "runtime/streams/memory_reader.h"

#include <algorithm>
#include <cstring>

namespace sonvik {

CommunicationStatus CMemoryReader::ReceiveField(void* destination, size_t size) {
  const size_t available = std::min(size, GetRemaining());
  if (available > 0) {
    std::memcpy(destination, bytes_.data() + position_, available);
  }
  position_ += available;
  return available == size ? kCommunicationSuccess : kCommunicationEndOfStream;
}

}  // namespace sonvik
