#pragma once

#include <cstdint>
#include <string>

#include "runtime/net/socks_settings.h"

namespace sonvik {

/// Where CFingerprintServerProxy::Connect finds the server: its host name or dotted address and
/// port, the time-out in seconds (0 or less: none) for the connection and for every wait of every
/// later send and receive, and the SOCKS proxy to go through, if any. A plain record.
struct CServerConnectParams {
  std::string GetHostName() const { return hostName; }
  CSocksSettings GetSocksSettings() const { return socks; }

  std::string hostName;
  int32_t port = 0;
  int32_t timeout = 0;
  CSocksSettings socks;
};

}  // namespace sonvik
