#include "runtime/streams/socket_transfer.h"

#include <ace/SOCK_Stream.h>
#include <sys/socket.h>

#include <cerrno>

#include "runtime/streams/socket_wait.h"

namespace sonvik {

namespace {

// Every call is told not to wait, whatever mode the socket is in, so that the waiting is all in
// WaitForSocket with the caller's bound. Sends also carry MSG_NOSIGNAL so that a closed peer is an
// error code, not a signal that would end a host that keeps the default disposition.
constexpr int kReceiveFlags = MSG_DONTWAIT;
constexpr int kSendFlags = MSG_DONTWAIT | MSG_NOSIGNAL;

// Moves `count` bytes with `step` (which moves some of what is left after `done` bytes and returns
// what the system call did), waiting for `readiness` whenever the socket has no room or no data.
template <typename Step>
ssize_t TransferExactly(ACE_HANDLE handle, SocketReadiness readiness, size_t count,
                        const ACE_Time_Value* timeout, size_t* moved, Step step) {
  size_t done = 0;
  ssize_t result = static_cast<ssize_t>(count);
  while (done < count) {
    const ssize_t n = step(done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      result = 0;
      break;
    } else if (errno == EINTR) {
      continue;
    } else if ((errno != EAGAIN && errno != EWOULDBLOCK) ||
               WaitForSocket(handle, readiness, timeout) != 0) {
      result = -1;
      break;
    }
  }
  if (moved != nullptr) {
    *moved = done;
  }
  return result;
}

}  // namespace

ssize_t ReceiveExactly(ACE_SOCK_Stream* stream, void* buffer, size_t count,
                       const ACE_Time_Value* timeout, size_t* moved) {
  const ACE_HANDLE handle = stream->get_handle();
  auto* bytes = static_cast<char*>(buffer);
  return TransferExactly(
      handle, SocketReadiness::kReadable, count, timeout, moved,
      [&](size_t done) { return ::recv(handle, bytes + done, count - done, kReceiveFlags); });
}

ssize_t SendExactly(ACE_SOCK_Stream* stream, const void* buffer, size_t count,
                    const ACE_Time_Value* timeout, size_t* moved) {
  const ACE_HANDLE handle = stream->get_handle();
  const auto* bytes = static_cast<const char*>(buffer);
  return TransferExactly(
      handle, SocketReadiness::kWritable, count, timeout, moved,
      [&](size_t done) { return ::send(handle, bytes + done, count - done, kSendFlags); });
}

}  // namespace sonvik
