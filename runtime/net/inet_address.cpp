#include "runtime/net/inet_address.h"

#include <netinet/in.h>

namespace sonvik {

namespace {

constexpr const char* kAnyAddressText = "0.0.0.0";

}  // namespace

bool GetIPv4Address(const ACE_INET_Addr& address, uint32_t& ip) {
  if (address.get_type() != AF_INET && !address.is_ipv4_mapped_ipv6()) {
    return false;
  }
  ip = address.get_ip_address();
  return true;
}

ACE_INET_Addr ToIPv4Form(const ACE_INET_Addr& address) {
  uint32_t ip = 0;
  if (address.get_type() == AF_INET || !GetIPv4Address(address, ip)) {
    return address;
  }
  return ACE_INET_Addr(address.get_port_number(), ip);
}

std::string GetHostAddressText(const ACE_INET_Addr& address) {
  // ACE's text of the IPv6 any-address is "::"; the dotted form of the any-address is this.
  if (IsUnresolvedAddress(address)) {
    return kAnyAddressText;
  }
  char text[INET6_ADDRSTRLEN] = {};
  if (ToIPv4Form(address).get_host_addr(text, sizeof text) == nullptr) {
    return std::string();
  }
  return text;
}

bool IsUnresolvedAddress(const ACE_INET_Addr& address) {
  return address.is_any();
}

ACE_INET_Addr MakeInetAddress(uint16_t port, const std::string& host) {
  ACE_INET_Addr address;
  if (address.set(port, host.c_str()) != 0) {
    address.set_port_number(port);
  }
  return address;
}

}  // namespace sonvik
