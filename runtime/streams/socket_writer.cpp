/*
 * Sends the buffered message with one SendExactly call and maps the result to the status that
 * gates later flushes.
 */
#include "runtime/streams/socket_writer.h"

#include <cerrno>

#include "runtime/streams/socket_transfer.h"

namespace sonvik {

CommunicationStatus CSocketWriter::Flush(const ACE_Time_Value* timeout) {
  const std::span<const uint8_t> pending = GetBytes();
  // Tested before the status, so an empty buffer resets even a failed writer.
  if (pending.empty()) {
    SetStatus(kCommunicationSuccess);
    return kCommunicationSuccess;
  }
  if (!IsOk()) {
    return GetError();
  }
  const ssize_t sent = SendExactly(stream_, pending.data(), pending.size(), timeout, nullptr);
  if (sent == static_cast<ssize_t>(pending.size())) {
    Clear();
  } else if (sent == 0) {
    SetStatus(kCommunicationEndOfStream);
  } else if (sent < 0 && timeout != nullptr && errno == ETIME) {
    SetStatus(kCommunicationTimeout);
  } else {
    SetStatus(kCommunicationSocketError);
  }
  return GetError();
}

}  // namespace sonvik
