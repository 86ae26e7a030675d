/*
 * Chooses the route of a connection attempt, direct or through a proxy, and reports how it ended.
 * Both routes open their socket through ConnectDirect, which relies on ConnectTcp; the proxy route
 * then runs the SOCKS 4 or SOCKS 5 exchange on the same stream. A failure is told in two ways:
 * errno, which connect logs and hands back, and a fixed text in lastError_, where a later Fail
 * overwrites an earlier one.
 */
#include "runtime/net/socket_connector.h"

#include <ace/OS_NS_string.h>

#include <cerrno>

#include "runtime/log/log.h"
#include "runtime/net/inet_address.h"
#include "runtime/net/socks_errors.h"
#include "runtime/net/tcp_connect.h"

namespace sonvik {

namespace {

// Seconds and microseconds of a time-out, as the log lines print them.
int Seconds(const ACE_Time_Value& timeout) {
  return static_cast<int>(timeout.sec());
}
int Microseconds(const ACE_Time_Value& timeout) {
  return static_cast<int>(timeout.usec());
}

// ETIME is the caller's time-out running out and ETIMEDOUT the system giving up by itself, so the
// log keeps them apart. A later strerror call may overwrite the returned text, so use the pointer
// at once.
const char* ErrnoText(int error) {
  if (error == ETIME) {
    return "communication timeout";
  }
  if (error == ETIMEDOUT) {
    return "TCP timeout";
  }
  return ACE_OS::strerror(error);
}

}  // namespace

// Copies the settings, so later changes to the caller's object have no effect here.
CSocketConnector::CSocketConnector(const CSocksSettings& settings)
    : socksVersion_(settings.socksVersion),
      proxyHost_(settings.proxyHost),
      proxyPort_(settings.proxyPort),
      userId_(settings.userId),
      password_(settings.password),
      destinationHostName_(settings.destinationHostName) {}

// lastError_ starts empty and each failing path of connect fills it, so an empty text afterwards
// means that the stream is connected.
CSocketConnector::CSocketConnector(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                                   const CSocksSettings& settings)
    : CSocketConnector(settings) {
  connect(stream, server, nullptr);
}

// Sets the text only; errno is the business of the caller. The result is false in every case, so
// that a bool step can end with a single return of this call.
bool CSocketConnector::Fail(int errorNumber) {
  lastError_ = GetSocksErrorText(errorNumber);
  return false;
}

int CSocketConnector::connect(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                              const ACE_Time_Value* timeout) {
  if (timeout == nullptr) {
    LogDebug("CSocketConnector::connect(..) > pTimeOut = NULL");
  } else {
    LogDebug("CSocketConnector::connect(..) > pTimeOut = (%ds, %dus)", Seconds(*timeout),
             Microseconds(*timeout));
  }

  // An unknown version such as 7 takes the proxy route and is refused there, but only when a proxy
  // host and port are set; without them it connects directly.
  const bool viaProxy =
      socksVersion_ != CSocksSettings::kNoProxy && !proxyHost_.empty() && proxyPort_ != 0;
  const int result =
      viaProxy ? ConnectViaSocks(stream, server, timeout) : ConnectDirect(stream, server, timeout);
  if (result != kConnected) {
    // Saved before the address text and the log calls, which may change errno, and put back below
    // for the caller.
    const int error = errno;
    // The logged address is the server's, even when the proxy was the one that could not be
    // reached.
    const std::string address = GetHostAddressText(server);
    if (timeout == nullptr) {
      LogError(
          "CSocketConnector::ConnectNoSocks(..) errno = %d (%s), address: %s:%d, pTimeOut = "
          "NULL",
          error, ErrnoText(error), address.c_str(), server.get_port_number());
    } else {
      LogError(
          "CSocketConnector::ConnectNoSocks(..) errno = %d (%s), address: %s:%d, pTimeOut: "
          "(%ds, %dus)",
          error, ErrnoText(error), address.c_str(), server.get_port_number(), Seconds(*timeout),
          Microseconds(*timeout));
    }
    errno = error;
  }
  return result;
}

int CSocketConnector::ConnectNoSocks(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
                                     const ACE_Time_Value* timeout) {
  LogInfo("CSocketConnector::ConnectNoSocks(): connector.connect(..) connection attempt...");
  const bool connected = ConnectTcp(stream, address, timeout) == kTcpConnected;
  // The log calls must not change what the caller reads from errno.
  const int error = errno;
  if (!connected) {
    LogError("CSocketConnector::ConnectNoSocks(): connector.connect(..) connection attempt failed");
    errno = error;
    return kFailed;
  }
  LogInfo(
      "CSocketConnector::ConnectNoSocks(): connector.connect(..) connection attempt successful");
  errno = error;
  return kConnected;
}

int CSocketConnector::ConnectDirect(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
                                    const ACE_Time_Value* timeout) {
  const int result = ConnectNoSocks(stream, address, timeout);
  if (result != kConnected) {
    Fail(kSocksErrorServerConnectFailed);
  }
  return result;
}

// The version, the field lengths and the server address are checked before ConnectDirect, so a
// request that cannot be expressed opens no connection.
int CSocketConnector::ConnectViaSocks(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                                      const ACE_Time_Value* timeout) {
  LogInfo("Connecting to socks server at %s:%d", proxyHost_.c_str(), proxyPort_);
  const ACE_INET_Addr proxy = MakeInetAddress(static_cast<uint16_t>(proxyPort_), proxyHost_);
  if (socksVersion_ != CSocksSettings::kSocks4 && socksVersion_ != CSocksSettings::kSocks5) {
    Fail(kSocksErrorVersionNotSupported);
    return kFailed;
  }
  if (socksVersion_ == CSocksSettings::kSocks5 && !Socks5FieldsFit()) {
    return kFailed;
  }
  // Unless the proxy is to resolve a name, the request carries the server's IPv4 address; one
  // that did not resolve (or has no IPv4 form) cannot be asked for.
  uint32_t ip = 0;
  // With SOCKS 5 and a destination name, only the port of the server is used, so an unresolved
  // server passes. SOCKS 4 ignores the name and still needs the address.
  const bool proxyResolves =
      socksVersion_ == CSocksSettings::kSocks5 && !destinationHostName_.empty();
  if (!proxyResolves && (IsUnresolvedAddress(server) || !GetIPv4Address(server, ip))) {
    // No system call has failed at this point, so errno is set by hand for the log line in
    // connect.
    errno = EHOSTUNREACH;
    Fail(kSocksErrorInvalidServerAddress);
    return kFailed;
  }
  const int result = ConnectDirect(stream, proxy, timeout);
  if (result != kConnected) {
    // Replaces the text that ConnectDirect has just kept, which blames the server rather than the
    // proxy.
    Fail(kSocksErrorProxyConnectFailed);
    return result;
  }
  const bool connected = socksVersion_ == CSocksSettings::kSocks4
                             ? Socks4Exchange(stream, server, timeout)
                             : Socks5Exchange(stream, server, timeout);
  return connected ? kConnected : kFailed;
}

}  // namespace sonvik
