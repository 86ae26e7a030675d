/*
 * Maps the error numbers of a connection attempt to fixed texts through one table indexed by the
 * number.
 */
#include "runtime/net/socks_errors.h"

#include <array>

namespace sonvik {

namespace {

// The order must match SocksError: entry 15, for example, is "connection refused" for
// kSocksErrorConnectionRefused. A surplus entry does not compile, but a missing one would leave a
// null pointer at the end, so change the enum, the count and the table together.
constexpr std::array<const char*, kSocksErrorCount> kSocksErrorTexts = {
    "invalid fingerprint server address",
    "failed connecting to fingerprint server",
    "invalid SOCKS server address",
    "failed connecting to SOCKS server",
    "failed sending data to SOCKS server",
    "connection closed by server",
    "connection request rejected or failed",
    "SOCKS userid could not be verified",
    "SOCKS userid unknown",
    "no known negotiation method is supported",
    "username/password not accepted by SOCKS server",
    "general SOCKS server failure",
    "connection not allowed by ruleset",
    "network unreachable",
    "destination host unreachable",
    "connection refused",
    "TTL expired",
    "command not supported",
    "address type not supported",
    "SOCKS version not supported",
    "unknown SOCKS error",
    "no userid specified",
};

}  // namespace

const char* GetSocksErrorText(int error) {
  if (error < 0 || error >= kSocksErrorCount) {
    return kSocksErrorTexts[kSocksErrorUnknown];
  }
  return kSocksErrorTexts[error];
}

}  // namespace sonvik
