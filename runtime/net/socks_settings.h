#pragma once

#include <cstdint>
#include <string>

namespace sonvik {

/// How the socket connector reaches a server: directly, or through a SOCKS 4 or SOCKS 5 proxy.
struct CSocksSettings {
  static constexpr int32_t kNoProxy = 0;
  static constexpr int32_t kSocks4 = 4;
  static constexpr int32_t kSocks5 = 5;

  /// kNoProxy, kSocks4 or kSocks5. A version with an empty proxy host or a proxy port of 0 also
  /// connects directly.
  int32_t socksVersion = kNoProxy;
  /// Host name or dotted address of the proxy, and its port.
  std::string proxyHost;
  int32_t proxyPort = 0;
  /// The SOCKS 4 user id, or the SOCKS 5 user name (at most 255 bytes).
  std::string userId;
  /// The SOCKS 5 password (at most 255 bytes). Never logged.
  std::string password;
  /// When not empty, SOCKS 5 sends this name (at most 255 bytes) for the proxy to resolve, instead
  /// of the server's IPv4 address.
  std::string destinationHostName;
};

}  // namespace sonvik
