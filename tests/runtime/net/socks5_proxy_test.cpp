// The connector against a real SOCKS 5 proxy (microsocks, started by the test on 127.0.0.1).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/inet_address.h"
#include "runtime/net/socket_connector.h"
#include "runtime/streams/socket_transfer.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/socks_proxy.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUser = "listener";
constexpr const char* kSecret = "s3cr3t-Pa55";

// A server on 127.0.0.1 that echoes the first four bytes of one connection.
class EchoServer {
 public:
  EchoServer()
      : thread_([this] {
          test::UniqueFd connection = listener_.Accept(5000ms);
          if (connection.IsValid()) {
            test::SendAll(connection.Get(), test::ReceiveBytes(connection.Get(), 4));
            test::ReceiveUntilClosed(connection.Get(), 5000ms);
          }
        }) {}
  ~EchoServer() {
    // Unblock the accept if the connector never arrived.
    if (thread_.joinable()) {
      test::UniqueFd wake = test::ConnectToLoopback(listener_.Port());
      wake.Reset();
      thread_.join();
    }
  }
  uint16_t Port() const { return listener_.Port(); }

 private:
  test::LoopbackListener listener_;
  std::thread thread_;
};

enum class Target {
  kAddress,           // 127.0.0.1, resolved by nobody
  kNameResolvedHere,  // "localhost", which ACE resolves to ::ffff:127.0.0.1
  kNameForTheProxy,   // the destination host name "localhost", resolved by the proxy
};

struct ProxyCase {
  const char* name;
  bool proxyWantsPassword;
  std::string user;
  std::string password;
  Target target;
  std::string error;  // empty: the echo comes back through the proxy
};

// Test names show the case, not the bytes of the record.
void PrintTo(const ProxyCase& c, std::ostream* out) {
  *out << c.name;
}

class RealSocksProxyTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(RealSocksProxyTest, ReachesTheServerOrSaysWhyNot) {
  const ProxyCase& c = GetParam();
  test::SocksProxyProcess proxy =
      c.proxyWantsPassword ? test::SocksProxyProcess(kUser, kSecret) : test::SocksProxyProcess();
  EchoServer server;
  CSocksSettings settings;
  settings.socksVersion = CSocksSettings::kSocks5;
  settings.proxyHost = "127.0.0.1";
  settings.proxyPort = proxy.Port();
  settings.userId = c.user;
  settings.password = c.password;
  ACE_INET_Addr address(server.Port(), "127.0.0.1");
  if (c.target == Target::kNameResolvedHere) {
    address = MakeInetAddress(server.Port(), "localhost");
  } else if (c.target == Target::kNameForTheProxy) {
    // A name that only the proxy knows leaves an unresolved address here; the port must survive.
    address = MakeInetAddress(server.Port(), "nosuch.invalid");
    settings.destinationHostName = "localhost";
  }

  test::LogCapture log;
  CSocketConnector connector(settings);
  ACE_SOCK_Stream stream;
  const ACE_Time_Value timeout(5);
  const int result = connector.connect(stream, address, &timeout);

  EXPECT_EQ(connector.GetLastErrorText(), c.error);
  if (c.error.empty()) {
    ASSERT_EQ(result, 0);
    const std::string ping = "ping";
    EXPECT_EQ(SendExactly(&stream, ping.data(), ping.size(), &timeout, nullptr), 4);
    std::string echo(4, '\0');
    EXPECT_EQ(ReceiveExactly(&stream, echo.data(), echo.size(), &timeout, nullptr), 4);
    EXPECT_EQ(echo, ping);
  } else {
    EXPECT_EQ(result, -1);
  }
  stream.close();

  EXPECT_TRUE(
      log.Contains("Connecting to socks server at 127.0.0.1:" + std::to_string(proxy.Port())));
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Microsocks, RealSocksProxyTest,
    ::testing::Values(
        ProxyCase{"OpenProxyByAddress", false, "", "", Target::kAddress, ""},
        ProxyCase{"OpenProxyByNameResolvedHere", false, "", "", Target::kNameResolvedHere, ""},
        ProxyCase{"OpenProxyByNameForTheProxy", false, "", "", Target::kNameForTheProxy, ""},
        ProxyCase{"PasswordByAddress", true, kUser, kSecret, Target::kAddress, ""},
        ProxyCase{"PasswordByNameForTheProxy", true, kUser, kSecret, Target::kNameForTheProxy, ""},
        ProxyCase{"WrongPassword", true, kUser, "wrong", Target::kAddress,
                  "username/password not accepted by SOCKS server"},
        ProxyCase{"PasswordMissing", true, kUser, "", Target::kAddress,
                  "no known negotiation method is supported"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonvik
