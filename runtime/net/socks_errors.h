#pragma once

namespace sonvik {

/// Which step of a connection attempt failed; the numbers index the texts that the connector
/// keeps (`GetSocksErrorText`).
enum SocksError : int {
  kSocksErrorInvalidServerAddress = 0,
  kSocksErrorServerConnectFailed = 1,
  kSocksErrorInvalidProxyAddress = 2,
  kSocksErrorProxyConnectFailed = 3,
  kSocksErrorSendFailed = 4,
  kSocksErrorConnectionClosed = 5,
  kSocksErrorRequestRejected = 6,
  kSocksErrorUserIdNotVerified = 7,
  kSocksErrorUserIdUnknown = 8,
  kSocksErrorNoAcceptableMethod = 9,
  kSocksErrorCredentialsRejected = 10,
  /// SOCKS 5 reply codes 1 to 8 give the errors 11 to 18 in order.
  kSocksErrorGeneralFailure = 11,
  kSocksErrorNotAllowed = 12,
  kSocksErrorNetworkUnreachable = 13,
  kSocksErrorHostUnreachable = 14,
  kSocksErrorConnectionRefused = 15,
  kSocksErrorTtlExpired = 16,
  kSocksErrorCommandNotSupported = 17,
  kSocksErrorAddressTypeNotSupported = 18,
  kSocksErrorVersionNotSupported = 19,
  kSocksErrorUnknown = 20,
  kSocksErrorNoUserId = 21,
};

inline constexpr int kSocksErrorCount = 22;

/// The fixed text of `error`; "unknown SOCKS error" outside the table. Static; any thread.
const char* GetSocksErrorText(int error);

}  // namespace sonvik
