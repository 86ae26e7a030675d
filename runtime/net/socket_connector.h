#pragma once

#include <ace/INET_Addr.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/net/socks_settings.h"

namespace sonvik {

/// Opens a TCP connection to a server, directly or through a SOCKS 4 or SOCKS 5 proxy (with
/// user name and password authentication for SOCKS 5). Made for one connection attempt and used
/// by one thread.
///
/// On failure an operation returns kFailed and keeps the text of the step that failed (the table in
/// the source; `GetLastErrorText`). A failure after the connection to the proxy stood leaves the
/// stream connected to the proxy: closing it is the caller's task. Log lines name hosts, ports and
/// socket errors, never the password.
class CSocketConnector {
 public:
  // Results of the connecting operations.
  static constexpr int kConnected = 0;
  static constexpr int kFailed = -1;

  explicit CSocketConnector(const CSocksSettings& settings);
  /// As above, then `connect(stream, server, nullptr)`; see `GetLastErrorText` for the outcome.
  CSocketConnector(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                   const CSocksSettings& settings);

  /// Connects `stream` to `server` as the settings say. A time-out (null: none) bounds the TCP
  /// connection and each wait of the SOCKS exchange; every wait goes on after a signal handler has
  /// run, a timed one for the time that is left. Returns kConnected, with the stream in blocking
  /// mode as a plain connect leaves it, or kFailed with the failed step's text kept and an error
  /// line logged with errno.
  ///
  /// `server` must carry the port even when its host did not resolve (see `MakeInetAddress`): an
  /// unresolved server is refused, unless SOCKS 5 sends a destination host name for the proxy to
  /// resolve.
  int connect(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server, const ACE_Time_Value* timeout);

  /// The plain TCP connection to `address` (IPv4 form when it has one), left in blocking mode
  /// (`ConnectTcp`). The any-address, which is what an unresolved name leaves, is refused with
  /// errno EHOSTUNREACH.
  static int ConnectNoSocks(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
                            const ACE_Time_Value* timeout);
  /// `ConnectNoSocks`, keeping "failed connecting to fingerprint server" on failure.
  int ConnectDirect(ACE_SOCK_Stream& stream, const ACE_INET_Addr& address,
                    const ACE_Time_Value* timeout);
  /// Connects to the proxy and runs the exchange of the configured SOCKS version. For SOCKS 5, a
  /// destination host name, user id or password over 255 bytes is refused before anything is
  /// connected or sent, since its length byte cannot carry it.
  int ConnectViaSocks(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                      const ACE_Time_Value* timeout);
  /// The user name and password exchange on a stream connected to a SOCKS 5 proxy that asked for
  /// it. A user name or password over 255 bytes is refused before anything is sent.
  bool NegotiateUserPassword(const std::string& user, const std::string& password,
                             ACE_SOCK_Stream& stream);

  /// The text of the step that failed last; empty until a failure. A later success keeps it.
  const std::string& GetLastErrorText() const { return lastError_; }

 private:
  /// SOCKS 5 only: false, with the failure kept, when the destination host name, the user id or
  /// the password is longer than its one-byte length field can say.
  bool Socks5FieldsFit();
  bool Socks4Exchange(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                      const ACE_Time_Value* timeout);
  bool Socks5Exchange(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                      const ACE_Time_Value* timeout);
  bool NegotiateUserPassword(const std::string& user, const std::string& password,
                             ACE_SOCK_Stream& stream, const ACE_Time_Value* timeout);
  bool Socks5Connect(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                     const ACE_Time_Value* timeout);
  /// Sends `request` whole, then receives `replySize` bytes into `reply`. A failed send keeps the
  /// send error's text, a short reply `receiveError`'s.
  bool Exchange(ACE_SOCK_Stream& stream, const std::vector<uint8_t>& request, uint8_t* reply,
                size_t replySize, int receiveError, const ACE_Time_Value* timeout);
  bool Fail(int errorNumber);

  int32_t socksVersion_;
  std::string proxyHost_;
  int32_t proxyPort_;
  std::string userId_;
  std::string password_;
  std::string destinationHostName_;
  std::string lastError_;
};

}  // namespace sonvik
