#pragma once

#include <ace/INET_Addr.h>

#include <cstdint>
#include <string>

namespace sonvik {

// ACE resolves a name to an IPv6 address when it can ("localhost" becomes ::ffff:127.0.0.1), while
// the SOCKS requests carry four IPv4 bytes and the peer texts are dotted IPv4. These helpers give
// the IPv4 form of an address wherever one exists. Pure functions; any thread may call.

/// The address's IPv4 address in host order, for an IPv4 address or an IPv4-mapped IPv6 one.
/// False (and `ip` untouched) for any other IPv6 address.
bool GetIPv4Address(const ACE_INET_Addr& address, uint32_t& ip);

/// `address` as an IPv4 address with the same port when it has an IPv4 form; else unchanged.
ACE_INET_Addr ToIPv4Form(const ACE_INET_Addr& address);

/// The dotted text of the IPv4 form ("127.0.0.1"), or ACE's text of an IPv6 address. The
/// any-address of either family, which an unresolved name leaves, is "0.0.0.0".
std::string GetHostAddressText(const ACE_INET_Addr& address);

/// True for the any-address, which is what ACE leaves when a host name did not resolve. Such an
/// address names no server: connecting to it would reach this machine.
bool IsUnresolvedAddress(const ACE_INET_Addr& address);

/// The address of `host` (a name or a dotted address) and `port`, any address family. When the
/// name does not resolve, the any-address that comes back still carries `port`, so that a proxy
/// that resolves the name itself is asked for the right port.
ACE_INET_Addr MakeInetAddress(uint16_t port, const std::string& host);

}  // namespace sonvik
