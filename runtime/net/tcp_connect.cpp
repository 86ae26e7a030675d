#include "runtime/net/tcp_connect.h"

#include <ace/SOCK_Connector.h>

#include <cerrno>

#include "runtime/net/inet_address.h"

namespace sonvik {

int ConnectTcp(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
               const ACE_Time_Value* timeout) {
  if (IsUnresolvedAddress(address)) {
    errno = EHOSTUNREACH;
    return kTcpConnectFailed;
  }
  ACE_SOCK_Connector connector;
  if (connector.connect(stream, ToIPv4Form(address), timeout) != 0) {
    return kTcpConnectFailed;
  }
  if (MakeNonBlocking(stream) != 0) {
    const int error = errno;
    stream.close();
    errno = error;
    return kTcpConnectFailed;
  }
  return kTcpConnected;
}

int MakeNonBlocking(ACE_SOCK_Stream& stream) {
  return stream.enable(ACE_NONBLOCK);
}

}  // namespace sonvik
