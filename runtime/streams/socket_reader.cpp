#include "runtime/streams/socket_reader.h"

#include <cerrno>

#include "runtime/streams/socket_transfer.h"

namespace sonvik {

CommunicationStatus CSocketReader::ReceiveField(void* destination, size_t size) {
  size_t moved = 0;
  const ssize_t received = ReceiveExactly(stream_, destination, size, timeout_, &moved);
  bytesRead_ += static_cast<uint32_t>(moved);
  if (received == 0) {
    return kCommunicationEndOfStream;
  }
  if (received < 0) {
    return timeout_ != nullptr && errno == ETIME ? kCommunicationTimeout
                                                 : kCommunicationSocketError;
  }
  return kCommunicationSuccess;
}

}  // namespace sonvik
