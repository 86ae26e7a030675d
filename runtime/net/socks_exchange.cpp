// The SOCKS 4 and SOCKS 5 (RFC 1928, with the user name and password exchange of RFC 1929)
// exchanges of the socket connector, on a stream already connected to the proxy.

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/net/inet_address.h"
#include "runtime/net/socket_connector.h"
#include "runtime/net/socks_errors.h"
#include "runtime/streams/socket_transfer.h"

namespace sonvik {

namespace {

constexpr uint8_t kSocks4Version = 0x04;
// A SOCKS 4 reply begins with 0, not with the 4 that begins the request.
constexpr uint8_t kSocks4ReplyVersion = 0x00;
constexpr uint8_t kSocks4Granted = 90;
constexpr uint8_t kSocks4Rejected = 91;
constexpr uint8_t kSocks4IdentdUnreachable = 92;
constexpr uint8_t kSocks4IdentdMismatch = 93;
// Version, code, two port bytes and four address bytes. Only the first two are judged, but all
// eight must be read, or the rest would appear in front of the server's own data.
constexpr size_t kSocks4ReplySize = 8;

constexpr uint8_t kSocks5Version = 0x05;
constexpr uint8_t kMethodNoAuthentication = 0x00;
constexpr uint8_t kMethodUserPassword = 0x02;
constexpr uint8_t kMethodNoneAcceptable = 0xFF;
constexpr size_t kMethodReplySize = 2;

// The password exchange has its own version number, 1, and does not repeat the 5 of the protocol
// around it.
constexpr uint8_t kUserPasswordVersion = 0x01;
constexpr uint8_t kUserPasswordSuccess = 0x00;
constexpr size_t kUserPasswordReplySize = 2;

constexpr uint8_t kCommandConnect = 0x01;
constexpr uint8_t kReserved = 0x00;
constexpr uint8_t kAddressIPv4 = 0x01;
constexpr uint8_t kAddressName = 0x03;
constexpr uint8_t kAddressIPv6 = 0x04;
constexpr uint8_t kReplySucceeded = 0x00;
// The codes up to this one have their own error text; higher ones become the unknown error.
constexpr uint8_t kHighestKnownReply = 0x08;
// Version, reply, reserved, address type and the first byte of the bound address.
constexpr size_t kConnectReplyHead = 5;
constexpr size_t kPortSize = 2;
// What follows the head: the rest of the address and the port.
constexpr size_t kIPv4ReplyRest = 3 + kPortSize;
// An IPv6 address has 16 bytes, of which the head already holds one: 15 + 2 = 17 remain, 22 in the
// whole reply.
constexpr size_t kIPv6ReplyRest = 15 + kPortSize;

// The one-byte length fields of RFC 1928 and RFC 1929.
constexpr size_t kMaxLengthByteValue = 255;

// The longest reply: a bound address given as a name of 255 bytes.
using ReplyBuffer = std::array<uint8_t, kConnectReplyHead + kMaxLengthByteValue + kPortSize>;

// An error, an expired time-out and the proxy closing all leave the reply short.
bool ReceiveReply(ACE_SOCK_Stream& stream, uint8_t* reply, size_t count,
                  const ACE_Time_Value* timeout) {
  return ReceiveExactly(&stream, reply, count, timeout, nullptr) == static_cast<ssize_t>(count);
}

// High byte first, as the protocol wants it: port 1080 (0x0438) becomes 04 38.
void AppendPort(std::vector<uint8_t>& request, uint16_t port) {
  request.push_back(static_cast<uint8_t>(port >> 8));
  request.push_back(static_cast<uint8_t>(port));
}

// Takes host order and writes the highest byte first whatever the machine's byte order: 0x7F000001
// becomes 7F 00 00 01.
void AppendIPv4(std::vector<uint8_t>& request, uint32_t ip) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    request.push_back(static_cast<uint8_t>(ip >> shift));
  }
}

// The caller must have checked that the text has at most 255 bytes. With 256 the length byte would
// wrap to 0 and the proxy would read the text as the next fields.
void AppendCounted(std::vector<uint8_t>& request, const std::string& text) {
  request.push_back(static_cast<uint8_t>(text.size()));
  request.insert(request.end(), text.begin(), text.end());
}

}  // namespace

// Runs before the proxy is contacted. The user id and password are checked even if the exchange
// would not send them, and errno is set because connect logs it.
bool CSocketConnector::Socks5FieldsFit() {
  // Cutting any of them would ask for another server or send other credentials.
  if (destinationHostName_.size() > kMaxLengthByteValue) {
    errno = ENAMETOOLONG;
    return Fail(kSocksErrorInvalidServerAddress);
  }
  if (userId_.size() > kMaxLengthByteValue || password_.size() > kMaxLengthByteValue) {
    errno = EINVAL;
    return Fail(kSocksErrorCredentialsRejected);
  }
  return true;
}

// The reply buffer must hold replySize bytes. Callers pass the receive error because a short reply
// means a refusal in SOCKS 4 but a closed connection in SOCKS 5.
bool CSocketConnector::Exchange(ACE_SOCK_Stream& stream, const std::vector<uint8_t>& request,
                                uint8_t* reply, size_t replySize, int receiveError,
                                const ACE_Time_Value* timeout) {
  if (SendExactly(&stream, request.data(), request.size(), timeout, nullptr) !=
      static_cast<ssize_t>(request.size())) {
    return Fail(kSocksErrorSendFailed);
  }
  if (!ReceiveReply(stream, reply, replySize, timeout)) {
    return Fail(receiveError);
  }
  return true;
}

bool CSocketConnector::Socks4Exchange(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                                      const ACE_Time_Value* timeout) {
  uint32_t ip = 0;
  // The result can be ignored: ConnectViaSocks has already refused a server without an IPv4 form.
  GetIPv4Address(server, ip);
  std::vector<uint8_t> request = {kSocks4Version, kCommandConnect};
  // Nine fixed bytes: version, command, two for the port, four for the address and the closing
  // zero. A user id of 3 bytes makes a request of 12.
  request.reserve(9 + userId_.size());
  AppendPort(request, server.get_port_number());
  AppendIPv4(request, ip);
  request.insert(request.end(), userId_.begin(), userId_.end());
  // The user id has no length field, so the proxy reads up to this zero; it is needed for an empty
  // user id too.
  request.push_back(0);
  ReplyBuffer reply{};
  if (!Exchange(stream, request, reply.data(), kSocks4ReplySize, kSocksErrorRequestRejected,
                timeout)) {
    return false;
  }
  if (reply[0] != kSocks4ReplyVersion) {
    return Fail(kSocksErrorRequestRejected);
  }
  switch (reply[1]) {
    case kSocks4Granted:
      return true;
    case kSocks4IdentdUnreachable:
      return Fail(kSocksErrorUserIdNotVerified);
    case kSocks4IdentdMismatch:
      return Fail(kSocksErrorUserIdUnknown);
    case kSocks4Rejected:
    default:
      return Fail(kSocksErrorRequestRejected);
  }
}

// Agrees on a method, authenticates if the proxy asks for it, then requests the connection. The
// order is fixed by the protocol, and a failed step ends the exchange.
bool CSocketConnector::Socks5Exchange(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                                      const ACE_Time_Value* timeout) {
  // The password method needs both values; a user id without a password is offered as no
  // authentication. Just one method is offered, hence the count of 1 below.
  const bool offerPassword = !userId_.empty() && !password_.empty();
  const std::vector<uint8_t> selection = {
      kSocks5Version, 1, offerPassword ? kMethodUserPassword : kMethodNoAuthentication};
  ReplyBuffer reply{};
  if (!Exchange(stream, selection, reply.data(), kMethodReplySize, kSocksErrorConnectionClosed,
                timeout)) {
    return false;
  }
  if (reply[0] != kSocks5Version) {
    return Fail(kSocksErrorRequestRejected);
  }
  if (reply[1] == kMethodNoneAcceptable) {
    return Fail(kSocksErrorNoAcceptableMethod);
  }
  // Whatever method other than none the proxy picks, it gets the user name and password.
  if (reply[1] != kMethodNoAuthentication &&
      !NegotiateUserPassword(userId_, password_, stream, timeout)) {
    return false;
  }
  return Socks5Connect(stream, server, timeout);
}

// Without a time-out, so the call waits as long as the proxy keeps it waiting.
bool CSocketConnector::NegotiateUserPassword(const std::string& user, const std::string& password,
                                             ACE_SOCK_Stream& stream) {
  return NegotiateUserPassword(user, password, stream, nullptr);
}

bool CSocketConnector::NegotiateUserPassword(const std::string& user, const std::string& password,
                                             ACE_SOCK_Stream& stream,
                                             const ACE_Time_Value* timeout) {
  // Also reached when the proxy picks a password method although none was offered because the user
  // id is empty. An empty password is allowed and goes out with length 0.
  if (user.empty()) {
    return Fail(kSocksErrorNoUserId);
  }
  // Cutting either would send a different user name or password; neither can be expressed.
  if (user.size() > kMaxLengthByteValue || password.size() > kMaxLengthByteValue) {
    return Fail(kSocksErrorCredentialsRejected);
  }
  std::vector<uint8_t> request = {kUserPasswordVersion};
  // Three fixed bytes: the version and the two length bytes.
  request.reserve(3 + user.size() + password.size());
  AppendCounted(request, user);
  AppendCounted(request, password);
  ReplyBuffer reply{};
  if (!Exchange(stream, request, reply.data(), kUserPasswordReplySize, kSocksErrorConnectionClosed,
                timeout)) {
    return false;
  }
  if (reply[1] != kUserPasswordSuccess) {
    return Fail(kSocksErrorCredentialsRejected);
  }
  return true;
}

// Asks the proxy for the connection and reads its reply in two parts, since the length depends on
// the address type in the first part.
bool CSocketConnector::Socks5Connect(ACE_SOCK_Stream& stream, const ACE_INET_Addr& server,
                                     const ACE_Time_Value* timeout) {
  std::vector<uint8_t> request = {kSocks5Version, kCommandConnect, kReserved};
  // The name takes precedence over the server's address, which then supplies only the port.
  if (!destinationHostName_.empty()) {
    request.push_back(kAddressName);
    AppendCounted(request, destinationHostName_);
  } else {
    uint32_t ip = 0;
    GetIPv4Address(server, ip);
    request.push_back(kAddressIPv4);
    AppendIPv4(request, ip);
  }
  AppendPort(request, server.get_port_number());
  ReplyBuffer reply{};
  if (!Exchange(stream, request, reply.data(), kConnectReplyHead, kSocksErrorConnectionClosed,
                timeout)) {
    return false;
  }
  if (reply[0] != kSocks5Version) {
    return Fail(kSocksErrorConnectionClosed);
  }
  size_t rest = 0;
  switch (reply[3]) {
    case kAddressIPv4:
      rest = kIPv4ReplyRest;
      break;
    case kAddressName:
      // The fifth byte is the length of the name: 11 gives 11 + 2 = 13 more bytes. The largest,
      // 255, gives 257, which just fills ReplyBuffer after the head.
      rest = reply[4] + kPortSize;
      break;
    case kAddressIPv6:
      rest = kIPv6ReplyRest;
      break;
    default:
      // The length of an unknown address type cannot be told, so the end of the reply cannot be
      // found.
      return Fail(kSocksErrorUnknown);
  }
  // Read before the code is judged, and the bound address is then dropped. On success the next
  // byte in the stream is the server's first.
  if (!ReceiveReply(stream, reply.data() + kConnectReplyHead, rest, timeout)) {
    return Fail(kSocksErrorConnectionClosed);
  }
  const uint8_t code = reply[1];
  if (code == kReplySucceeded) {
    return true;
  }
  // Code 1 maps to error 11 and code 5 to 11 - 1 + 5 = 15, "connection refused"; code 9 is
  // unknown.
  return Fail(code <= kHighestKnownReply ? kSocksErrorGeneralFailure - 1 + code
                                         : kSocksErrorUnknown);
}

}  // namespace sonvik
