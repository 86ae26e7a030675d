#include "runtime/net/tcp_connect.h"

#include <ace/Flag_Manip.h>
#include <sys/socket.h>

#include <cerrno>

#include "runtime/net/inet_address.h"
#include "runtime/streams/socket_wait.h"

namespace sonvik {

namespace {

// Connects the open socket of `stream`, which is non-blocking, so that the wait for the connection
// is WaitForSocket's: bounded as asked and going on after a signal handler. 0, or -1 with errno.
int ConnectNonBlocking(ACE_SOCK_Stream& stream, const ACE_INET_Addr& target,
                       const ACE_Time_Value* timeout) {
  const ACE_HANDLE handle = stream.get_handle();
  if (::connect(handle, static_cast<const sockaddr*>(target.get_addr()), target.get_size()) == 0) {
    return 0;
  }
  if (errno != EINPROGRESS || WaitForSocket(handle, SocketReadiness::kWritable, timeout) != 0) {
    return -1;
  }
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
    return -1;
  }
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}

}  // namespace

int ConnectTcp(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
               const ACE_Time_Value* timeout) {
  if (IsUnresolvedAddress(address)) {
    errno = EHOSTUNREACH;
    return kTcpConnectFailed;
  }
  const ACE_INET_Addr target = ToIPv4Form(address);
  if (stream.get_handle() == ACE_INVALID_HANDLE &&
      stream.open(SOCK_STREAM, target.get_type(), 0, 0) != 0) {
    return kTcpConnectFailed;
  }
  if (ACE::set_flags(stream.get_handle(), ACE_NONBLOCK) != 0 ||
      ConnectNonBlocking(stream, target, timeout) != 0 ||
      ACE::clr_flags(stream.get_handle(), ACE_NONBLOCK) != 0) {
    const int error = errno;
    stream.close();
    errno = error;
    return kTcpConnectFailed;
  }
  return kTcpConnected;
}

}  // namespace sonvik
