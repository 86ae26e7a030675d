#pragma once

// A real SOCKS 5 proxy for tests: the system's microsocks, listening on 127.0.0.1 on a free port,
// started by the test and ended by its process id.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace sonvik::test {

class SocksProxyProcess {
 public:
  /// Starts the proxy; with a user name and password it demands them (RFC 1929). Throws
  /// std::runtime_error when the program cannot be started or does not come up.
  explicit SocksProxyProcess(const std::string& user = "", const std::string& password = "");
  /// Ends the proxy (SIGTERM to its id) and reaps it.
  ~SocksProxyProcess();

  SocksProxyProcess(const SocksProxyProcess&) = delete;
  SocksProxyProcess& operator=(const SocksProxyProcess&) = delete;

  uint16_t Port() const { return port_; }

 private:
  bool Start(const std::string& user, const std::string& password);
  void Stop();

  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

}  // namespace sonvik::test
