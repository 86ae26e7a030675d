#pragma once

#include <cstdint>

namespace sonvik {

/// Outcome of moving a message over a socket: kept by the socket streams, returned by the message
/// connection. The values travel in log lines and are fixed.
enum CommunicationStatus : uint32_t {
  kCommunicationSuccess = 0,
  /// A time-out was given and it expired.
  kCommunicationTimeout = 1,
  /// A socket error, or fewer bytes sent than asked.
  kCommunicationSocketError = 2,
  /// The peer closed the connection: a send or a receive moved 0 bytes.
  kCommunicationEndOfStream = 3,
  /// A text over 4000 bytes was to be written.
  kCommunicationStringTooLong = 4,
  /// A string length over 4000, a Bool word that is neither marker, a length word other than the
  /// one expected, or a field that a record refused.
  kCommunicationMalformedData = 5,
};

/// The fixed English text of `status`; any value outside the table gives "Unkown error".
/// The text is static; any thread may call.
const char* GetCommunicationStatusText(int status);

}  // namespace sonvik
