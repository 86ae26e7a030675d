#include "runtime/streams/socket_transfer.h"

#include <ace/ACE.h>
#include <ace/SOCK_Stream.h>
#include <sys/socket.h>

namespace sonvik {

namespace {

// Receives need no flag; sends carry MSG_NOSIGNAL so that a closed peer is an error code, not a
// signal that would end a host that keeps the default disposition.
constexpr int kReceiveFlags = 0;
constexpr int kSendFlags = MSG_NOSIGNAL;

}  // namespace

ssize_t ReceiveExactly(ACE_SOCK_Stream* stream, void* buffer, size_t count,
                       const ACE_Time_Value* timeout, size_t* moved) {
  size_t transferred = 0;
  const ssize_t result = timeout == nullptr ? ACE::recv_n_i(stream->get_handle(), buffer, count,
                                                            kReceiveFlags, &transferred)
                                            : ACE::recv_n_i(stream->get_handle(), buffer, count,
                                                            kReceiveFlags, timeout, &transferred);
  if (moved != nullptr) {
    *moved = transferred;
  }
  return result;
}

ssize_t SendExactly(ACE_SOCK_Stream* stream, const void* buffer, size_t count,
                    const ACE_Time_Value* timeout, size_t* moved) {
  size_t transferred = 0;
  const ssize_t result =
      timeout == nullptr
          ? ACE::send_n_i(stream->get_handle(), buffer, count, kSendFlags, &transferred)
          : ACE::send_n_i(stream->get_handle(), buffer, count, kSendFlags, timeout, &transferred);
  if (moved != nullptr) {
    *moved = transferred;
  }
  return result;
}

}  // namespace sonvik
