/*
 * Checks CSocketConnector over loopback sockets through its return value, errno, last error text
 * and log lines. For SOCKS exchanges, a table gives the bytes expected from the connector and the
 * proxy's answer to each. A ScriptedPeer plays that proxy, and one parameterised test compares the
 * traffic with the same table. The remaining tests cover direct connections, settings that bypass
 * or forbid the proxy, names that do not resolve, refusals and time-outs. Where no connection may
 * be made, a live listener stands at the port in question, so that a stray attempt would show.
 */
#include "runtime/net/socket_connector.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/inet_address.h"
#include "runtime/streams/socket_transfer.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/scripted_peer.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using test::ScriptedPeer;
using test::ScriptStep;
using Bytes = std::vector<uint8_t>;

// Takes the left operand by value, so the shared constants stay unchanged when a longer message is
// built from them. The constants below are initialised in the order they are written, so an
// operand has to be defined above the message that uses it.
Bytes operator+(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}
// Appends the characters alone, without a length or a closing zero. A message that needs either
// must spell it out beside the text.
Bytes operator+(Bytes head, const std::string& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The server every scripted exchange asks for: 127.0.0.1:8080.
const Bytes kServerIPv4 = {0x7F, 0x00, 0x00, 0x01};
// High byte first, as both SOCKS versions send it: 0x1F * 256 + 0x90 = 7936 + 144 = 8080.
const Bytes kServerPort = {0x1F, 0x90};
// 200 fits a length byte (0xC8) but lies above 127, so a length handled as a signed char would
// come out negative.
const std::string kLongName(200, 'n');
// One character more than the 255 that a single length byte can express.
const std::string kTooLong(256, 'q');

// Version 5, one method offered, method 0 (no authentication); the proxy answers with the method
// it picked.
const ScriptStep kSelectNone{{0x05, 0x01, 0x00}, {0x05, 0x00}};
// With a password set, only method 2 is offered, so the proxy cannot fall back to an exchange
// without authentication.
const ScriptStep kSelectPassword{{0x05, 0x01, 0x02}, {0x05, 0x02}};
// The credentials message starts with its own version 1, not with 5. Each field follows its
// length: 3 for "bob", 2 for "pw".
const Bytes kAuthBobPw = {0x01, 0x03, 'b', 'o', 'b', 0x02, 'p', 'w'};
// Address type 1 is followed by exactly four address bytes and two port bytes, so this request is
// 10 bytes long and needs no length byte.
const Bytes kConnectByAddress = Bytes{0x05, 0x01, 0x00, 0x01} + kServerIPv4 + kServerPort;
// Address type 3 carries a length byte before the name. The 0x09 must match the nine characters of
// "host.test", so change both together.
const Bytes kConnectByName =
    Bytes{0x05, 0x01, 0x00, 0x03, 0x09} + std::string("host.test") + kServerPort;
const Bytes kBoundIPv4 = {0x05, 0x00, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x01, 0x04, 0xD2};

// Gives the full 10 bytes for a refusal too, with a zero IPv4 address and port, so a case built on
// it differs from a granted one only in the code.
Bytes ConnectReply(uint8_t code) {
  return {0x05, code, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
}
// SOCKS 4 puts the port before the address, the reverse of SOCKS 5, and ends the user id with a
// zero byte instead of giving its length.
Bytes Socks4Request() {
  return Bytes{0x04, 0x01} + kServerPort + kServerIPv4 + std::string("bob") + Bytes{0x00};
}
// The reply is always 8 bytes. The six after the code are not zero, so if the connector left them
// unread, the marker check would meet 1, 2 instead of 'O', 'K'.
Bytes Socks4Reply(uint8_t version, uint8_t code) {
  return {version, code, 1, 2, 3, 4, 5, 6};
}

// The table fills this by position, so a new or moved field shifts each row. The error text also
// selects the expected result: empty asks for 0 and a usable stream, anything else for -1.
struct ProxyCase {
  const char* name;
  int version;
  std::string user;
  std::string password;
  std::string destination;
  std::vector<ScriptStep> script;
  ScriptedPeer::Ending ending;
  std::string error;  // empty: the connection stands
};

// Test names show the case, not the bytes of the record.
void PrintTo(const ProxyCase& c, std::ostream* out) {
  *out << c.name;
}

// Each script ends at the step where the connector has to stop. The test demands that every step
// was reached and that nothing was sent afterwards, so a refused login, for instance, has no
// connect step behind it.
std::vector<ProxyCase> ProxyCases() {
  using E = ScriptedPeer::Ending;
  // The length of a SOCKS 5 reply depends on its address type. This one takes 4 + 1 + 12 + 2 = 19
  // bytes and the IPv6 one 4 + 16 + 2 = 22. A connector that assumed the 10 bytes of an IPv4 reply
  // would leave 9 or 12 of them in front of the server's data.
  const Bytes nameReply = Bytes{0x05, 0x00, 0x00, 0x03, 0x0C} + std::string(12, 'm') + kServerPort;
  const Bytes ipv6Reply = Bytes{0x05, 0x00, 0x00, 0x04} + Bytes(16, 0xFE) + kServerPort;
  // Some rows pin down edges. Socks4ReplyCutShort carries the granting code 0x5A = 90 but ends
  // after two of eight bytes, and must still fail. SOCKS 4 code 94 and a non-zero reply version
  // share the text of code 91. SOCKS 5 code 8 has its own text, while 9 gets the general one.
  return {
      {"Socks4Granted",
       4,
       "bob",
       "",
       "",
       {{Socks4Request(), Socks4Reply(0, 90)}},
       E::kStayOpen,
       ""},
      {"Socks4Rejected",
       4,
       "bob",
       "",
       "",
       {{Socks4Request(), Socks4Reply(0, 91)}},
       E::kStayOpen,
       "connection request rejected or failed"},
      {"Socks4UserNotVerified",
       4,
       "bob",
       "",
       "",
       {{Socks4Request(), Socks4Reply(0, 92)}},
       E::kStayOpen,
       "SOCKS userid could not be verified"},
      {"Socks4UserUnknown",
       4,
       "bob",
       "",
       "",
       {{Socks4Request(), Socks4Reply(0, 93)}},
       E::kStayOpen,
       "SOCKS userid unknown"},
      {"Socks4UnknownCode",
       4,
       "bob",
       "",
       "",
       {{Socks4Request(), Socks4Reply(0, 94)}},
       E::kStayOpen,
       "connection request rejected or failed"},
      {"Socks4ReplyVersionNotZero",
       4,
       "bob",
       "",
       "",
       {{Socks4Request(), Socks4Reply(4, 90)}},
       E::kStayOpen,
       "connection request rejected or failed"},
      {"Socks4ReplyCutShort",
       4,
       "bob",
       "",
       "",
       {{Socks4Request(), {0x00, 0x5A}}},
       E::kClose,
       "connection request rejected or failed"},
      {"Socks5NoPasswordOffersNoAuthentication",
       5,
       "bob",
       "",
       "",
       {kSelectNone, {kConnectByAddress, kBoundIPv4}},
       E::kStayOpen,
       ""},
      {"Socks5PasswordAndNameReply",
       5,
       "bob",
       "pw",
       "host.test",
       {kSelectPassword, {kAuthBobPw, {0x01, 0x00}}, {kConnectByName, nameReply}},
       E::kStayOpen,
       ""},
      {"Socks5LongName",
       5,
       "",
       "",
       kLongName,
       {kSelectNone,
        {Bytes{0x05, 0x01, 0x00, 0x03, 0xC8} + kLongName + kServerPort, ConnectReply(0)}},
       E::kStayOpen,
       ""},
      {"Socks5IPv6Reply",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, ipv6Reply}},
       E::kStayOpen,
       ""},
      {"Socks5NoAcceptableMethod",
       5,
       "",
       "",
       "",
       {{{0x05, 0x01, 0x00}, {0x05, 0xFF}}},
       E::kStayOpen,
       "no known negotiation method is supported"},
      {"Socks5MethodReplyWrongVersion",
       5,
       "",
       "",
       "",
       {{{0x05, 0x01, 0x00}, {0x04, 0x00}}},
       E::kStayOpen,
       "connection request rejected or failed"},
      {"Socks5PasswordAskedWithoutUser",
       5,
       "",
       "",
       "",
       {{{0x05, 0x01, 0x00}, {0x05, 0x02}}},
       E::kStayOpen,
       "no userid specified"},
      {"Socks5CredentialsRejected",
       5,
       "bob",
       "pw",
       "",
       {kSelectPassword, {kAuthBobPw, {0x01, 0x01}}},
       E::kStayOpen,
       "username/password not accepted by SOCKS server"},
      {"Socks5ReplyAddressType2",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, {0x05, 0x00, 0x00, 0x02, 0x00}}},
       E::kStayOpen,
       "unknown SOCKS error"},
      {"Socks5ReplyGeneralFailure",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, ConnectReply(1)}},
       E::kStayOpen,
       "general SOCKS server failure"},
      {"Socks5ReplyRefused",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, ConnectReply(5)}},
       E::kStayOpen,
       "connection refused"},
      {"Socks5ReplyAddressTypeNotSupported",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, ConnectReply(8)}},
       E::kStayOpen,
       "address type not supported"},
      {"Socks5ReplyCodeBeyondTable",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, ConnectReply(9)}},
       E::kStayOpen,
       "unknown SOCKS error"},
      {"Socks5ReplyWrongVersion",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, {0x04, 0x00, 0x00, 0x01, 0x00}}},
       E::kStayOpen,
       "connection closed by server"},
      {"Socks5ProxyClosesInsideReply",
       5,
       "",
       "",
       "",
       {kSelectNone, {kConnectByAddress, {0x05, 0x00, 0x00}}},
       E::kClose,
       "connection closed by server"},
  };
}

// A proxy of `version` on 127.0.0.1:`port`, with these credentials and destination host name.
CSocksSettings LocalProxy(int version, uint16_t port, const std::string& user,
                          const std::string& password, const std::string& destination) {
  // An empty password makes the connector offer only the method without authentication, even if a
  // user is set. An empty destination makes it send the numeric address instead of a name. The
  // scripts in the table rely on both.
  CSocksSettings settings;
  settings.socksVersion = version;
  settings.proxyHost = "127.0.0.1";
  settings.proxyPort = port;
  settings.userId = user;
  settings.password = password;
  settings.destinationHostName = destination;
  return settings;
}

class ScriptedProxyTest : public ::testing::TestWithParam<ProxyCase> {};

// One row is one whole connection: run the connector against the scripted proxy, check the
// outcome, then compare byte for byte what the proxy heard.
TEST_P(ScriptedProxyTest, ExchangesTheBytesAndReportsTheOutcome) {
  const ProxyCase& c = GetParam();
  const Bytes marker = {'O', 'K'};
  // The peer comes before the connector because its port goes into the settings. The marker stands
  // for the first data of the server behind the proxy, so it is supplied only where the connection
  // should stand.
  ScriptedPeer proxy(c.script, c.ending, c.error.empty() ? marker : Bytes{});
  CSocketConnector connector(
      LocalProxy(c.version, proxy.Port(), c.user, c.password, c.destination));
  ACE_SOCK_Stream stream;
  // Bounds the exchange, so that a connector waiting for bytes the script never sends ends in a
  // failed check and not in a hanging test.
  const ACE_Time_Value timeout(3);

  // Nothing has to listen on port 8080 here: the address appears only inside the request, and the
  // connection itself goes to the proxy.
  const int result = connector.connect(stream, ACE_INET_Addr(8080, "127.0.0.1"), &timeout);

  EXPECT_EQ(result, c.error.empty() ? 0 : -1);
  EXPECT_EQ(connector.GetLastErrorText(), c.error);
  if (c.error.empty()) {
    // Nothing of the reply is left in the stream: the next bytes are the server's.
    Bytes next(2);
    EXPECT_EQ(ReceiveExactly(&stream, next.data(), 2, &timeout, nullptr), 2);
    EXPECT_EQ(next, marker);
  }
  // Closing the stream shows the peer the end of the connection. What it received is examined only
  // after Finish.
  stream.close();
  proxy.Finish();
  const auto received = proxy.Received();
  // Stops the test on a mismatch, because the loop below uses the same index for both lists and
  // would run past the end of a shorter script.
  ASSERT_EQ(received.size(), c.script.size());
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(test::ToHex(received[i]), test::ToHex(c.script[i].expect)) << "step " << i;
  }
  EXPECT_TRUE(proxy.ReceivedAfterScript().empty()) << "nothing is sent after the exchange";
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Replies, ScriptedProxyTest, ::testing::ValuesIn(ProxyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaves credentials and destination at their defaults, for tests in which version, host and port
// alone decide what happens.
CSocksSettings Proxy(int version, const std::string& host, int port) {
  CSocksSettings settings;
  settings.socksVersion = version;
  settings.proxyHost = host;
  settings.proxyPort = port;
  return settings;
}

// A caller of the connector gets a blocking stream, as it always did: one plain receive waits for
// what the server sends a while later, whether the connection is direct or through a proxy, and
// with a time-out or without.
TEST(SocketConnectorTest, CallersGetABlockingStream) {
  // The data must arrive well after connect has returned. On a stream left non-blocking, the
  // receive would then fail at once instead of waiting these 300 ms.
  constexpr auto kServerDelay = 300ms;
  const Bytes greeting(16, 0x47);
  const ACE_Time_Value timeout(3);
  for (const bool viaProxy : {false, true}) {
    // The cast gives both list elements the same pointer type; a bare nullptr beside &timeout
    // would leave the list without a common type.
    for (const ACE_Time_Value* wait : {static_cast<const ACE_Time_Value*>(nullptr), &timeout}) {
      SCOPED_TRACE(std::string(viaProxy ? "through SOCKS 5" : "direct") +
                   (wait != nullptr ? ", with a time-out" : ", without a time-out"));
      test::LoopbackListener server;
      std::thread direct;
      std::optional<ScriptedPeer> proxy;
      if (viaProxy) {
        // The last step expects no bytes, so the peer sends the greeting by itself once the delay
        // is over, as a server behind the proxy would.
        proxy.emplace(std::vector<ScriptStep>{
            kSelectNone, {kConnectByAddress, ConnectReply(0)}, {{}, greeting, kServerDelay}});
      } else {
        direct = std::thread([&] {
          test::UniqueFd connection = server.Accept(3000ms);
          std::this_thread::sleep_for(kServerDelay);
          test::SendAll(connection.Get(), greeting);
          // Holds the connection open until the client closes it, so that the end of the stream
          // cannot interfere with the receive under test.
          test::ReceiveUntilClosed(connection.Get(), 3000ms);
        });
      }
      CSocketConnector connector(viaProxy ? LocalProxy(5, proxy->Port(), "", "", "")
                                          : CSocksSettings{});
      ACE_SOCK_Stream stream;
      // Through the proxy the target is the 8080 that kConnectByAddress contains; the direct run
      // needs the port of the real listener.
      const ACE_INET_Addr target(viaProxy ? 8080 : server.Port(), "127.0.0.1");
      ASSERT_EQ(connector.connect(stream, target, wait), 0);
      Bytes received(greeting.size());
      // Uses the stream's plain recv with no time-out or retry loop, because either could hide a
      // non-blocking stream.
      EXPECT_EQ(stream.recv(received.data(), received.size()),
                static_cast<ssize_t>(greeting.size()))
          << std::strerror(errno);
      EXPECT_EQ(received, greeting);
      stream.close();
      if (direct.joinable()) direct.join();
    }
  }
}

// The proxy counts only when version, host and port are all set. Each entry lacks one of them, yet
// two still name the port of a live listener, where a wrong attempt would be seen.
TEST(SocketConnectorTest, IncompleteProxySettingsConnectDirectly) {
  test::LoopbackListener proxy;
  const std::vector<CSocksSettings> direct = {
      Proxy(0, "127.0.0.1", proxy.Port()),
      Proxy(5, "", proxy.Port()),
      Proxy(5, "127.0.0.1", 0),
  };
  for (const CSocksSettings& settings : direct) {
    test::LoopbackListener server;
    CSocketConnector connector(settings);
    ACE_SOCK_Stream stream;
    EXPECT_EQ(connector.connect(stream, ACE_INET_Addr(server.Port(), "127.0.0.1"), nullptr), 0);
    EXPECT_TRUE(server.Accept(1000ms).IsValid());
    // No wait is needed here: connect has already returned, so a connection to the proxy would be
    // in its queue by now.
    EXPECT_FALSE(proxy.Accept(0ms).IsValid());
    stream.close();
  }
}

// Names and credentials too long for their length byte are refused, never cut, and before the
// proxy hears anything: nothing connects to it.
TEST(SocketConnectorTest, Socks5FieldsTooLongForTheirLengthByteConnectNowhere) {
  struct Case {
    const char* name;
    std::string user, password, destination;
    int error;
    std::string text;
  };
  // A long name and long credentials give different errno values. In the last row no password is
  // set, so the user name would never be sent, and it is refused all the same.
  const std::vector<Case> cases = {
      {"name", "", "", kTooLong, ENAMETOOLONG, "invalid fingerprint server address"},
      {"user", kTooLong, "pw", "", EINVAL, "username/password not accepted by SOCKS server"},
      {"password", "bob", kTooLong, "", EINVAL, "username/password not accepted by SOCKS server"},
      {"user without password", kTooLong, "", "", EINVAL,
       "username/password not accepted by SOCKS server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LoopbackListener proxy;
    CSocketConnector connector(LocalProxy(5, proxy.Port(), c.user, c.password, c.destination));
    ACE_SOCK_Stream stream;
    const ACE_Time_Value timeout(1);
    EXPECT_EQ(connector.connect(stream, ACE_INET_Addr(8080, "127.0.0.1"), &timeout), -1);
    // Read right after connect, before another socket call can overwrite it.
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(connector.GetLastErrorText(), c.text);
    EXPECT_FALSE(proxy.Accept(200ms).IsValid());
    stream.close();
  }
}

// Version 3 is an error, while version 0 means no proxy at all. Falling back to a direct
// connection here would bypass a proxy that the settings ask for.
TEST(SocketConnectorTest, UnsupportedVersionConnectsNowhere) {
  test::LoopbackListener proxy;
  CSocketConnector connector(Proxy(3, "127.0.0.1", proxy.Port()));
  ACE_SOCK_Stream stream;
  EXPECT_EQ(connector.connect(stream, ACE_INET_Addr(8080, "127.0.0.1"), nullptr), -1);
  EXPECT_EQ(connector.GetLastErrorText(), "SOCKS version not supported");
  EXPECT_FALSE(proxy.Accept(200ms).IsValid());
}

// ACE leaves a name that does not resolve as the any-address, which would reach this machine.
// Here the port is that of a listener on 127.0.0.1, so a connection made anyway would show.
TEST(SocketConnectorTest, UnresolvedNamesConnectNowhere) {
  test::LoopbackListener local;
  const ACE_INET_Addr unresolved = MakeInetAddress(local.Port(), "nosuch.invalid");
  // These two conditions carry the test: the name must have failed to resolve, and the port must
  // have survived that. Otherwise the final check on the listener would prove nothing.
  ASSERT_TRUE(IsUnresolvedAddress(unresolved));
  ASSERT_EQ(unresolved.get_port_number(), local.Port());
  ACE_SOCK_Stream stream;

  test::LogCapture log;
  CSocketConnector direct{CSocksSettings{}};
  EXPECT_EQ(direct.connect(stream, unresolved, nullptr), -1);
  EXPECT_EQ(direct.GetLastErrorText(), "failed connecting to fingerprint server");
  // The error line gives the unresolved address in its dotted IPv4 form.
  EXPECT_TRUE(
      log.Contains("address: 0.0.0.0:" + std::to_string(local.Port()) + ", pTimeOut = NULL"));

  // A SOCKS 4 request has room only for a numeric address, so an unresolved server is refused
  // before the proxy is contacted.
  CSocketConnector socks4(Proxy(4, "127.0.0.1", local.Port()));
  EXPECT_EQ(socks4.connect(stream, unresolved, nullptr), -1);
  EXPECT_EQ(socks4.GetLastErrorText(), "invalid fingerprint server address");

  // Here the server address is fine and the proxy's name is not, and the error text has to tell
  // the two apart.
  CSocketConnector unknownProxy(Proxy(5, "nosuch.invalid", local.Port()));
  EXPECT_EQ(unknownProxy.connect(stream, ACE_INET_Addr(8080, "127.0.0.1"), nullptr), -1);
  EXPECT_EQ(unknownProxy.GetLastErrorText(), "failed connecting to SOCKS server");

  // One look at the listener covers all three attempts, since each of them used its port.
  EXPECT_FALSE(local.Accept(200ms).IsValid());
}

TEST(SocketConnectorTest, RefusedConnectionIsLoggedWithErrno) {
  const uint16_t closedPort = test::FindFreeLoopbackPort();
  test::LogCapture log;
  CSocketConnector connector{CSocksSettings{}};
  ACE_SOCK_Stream stream;
  EXPECT_EQ(connector.connect(stream, ACE_INET_Addr(closedPort, "127.0.0.1"), nullptr), -1);
  // The connector writes its log lines inside connect, so errno has to outlast the logging for the
  // caller to see the cause.
  EXPECT_EQ(errno, ECONNREFUSED);
  EXPECT_EQ(connector.GetLastErrorText(), "failed connecting to fingerprint server");
  EXPECT_TRUE(log.Contains("[D] CSocketConnector::connect(..) > pTimeOut = NULL"));
  EXPECT_TRUE(
      log.Contains("[E] CSocketConnector::ConnectNoSocks(): connector.connect(..) "
                   "connection attempt failed"));
  EXPECT_TRUE(log.Contains(
      "[E] CSocketConnector::ConnectNoSocks(..) errno = " + std::to_string(ECONNREFUSED) + " (" +
      std::strerror(ECONNREFUSED) + "), address: 127.0.0.1:" + std::to_string(closedPort) +
      ", pTimeOut = NULL"));
}

TEST(SocketConnectorTest, ConnectionTimeOutIsLoggedAsCommunicationTimeout) {
  // A listener that accepts nothing, with its short queue full: further attempts get no answer.
  test::LoopbackListener silent(0);
  // The vector keeps the filling connections open for the whole test, so the queue stays full
  // while the connector tries.
  const std::vector<test::UniqueFd> queued = test::FillAcceptQueue(silent.Port());

  test::LogCapture log;
  CSocketConnector connector{CSocksSettings{}};
  ACE_SOCK_Stream stream;
  // Seconds and microseconds: 0.3 s, which the log shows as (0s, 300000us).
  const ACE_Time_Value timeout(0, 300000);
  EXPECT_EQ(connector.connect(stream, ACE_INET_Addr(silent.Port(), "127.0.0.1"), &timeout), -1);
  // An expired time-out is reported as ETIME, not as the ETIMEDOUT of the system's own connect.
  EXPECT_EQ(errno, ETIME);
  EXPECT_TRUE(log.Contains("[D] CSocketConnector::connect(..) > pTimeOut = (0s, 300000us)"));
  // The log uses a fixed text here, where a refusal shows the strerror text, and writes
  // "pTimeOut:" before a value but "pTimeOut =" before NULL.
  EXPECT_TRUE(log.Contains("errno = " + std::to_string(ETIME) +
                           " (communication timeout), address: 127.0.0.1:" +
                           std::to_string(silent.Port()) + ", pTimeOut: (0s, 300000us)"));
}

}  // namespace
}  // namespace sonvik
