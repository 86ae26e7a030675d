#pragma once

#include <ace/config-macros.h>
#include <poll.h>

class ACE_Time_Value;

namespace sonvik {

/// What a wait on a socket waits for.
enum class SocketReadiness : short {
  kReadable = POLLIN,
  kWritable = POLLOUT,
};

/// Sleeps until `handle` is ready for `readiness` (or has an error or the peer's end to report, so
/// that the next call on it says which), at most `timeout` (null: without limit). A signal handler
/// that runs in the meantime does not end the wait, with SA_RESTART or without: it goes on for the
/// time that is left, measured on the monotonic clock. Returns 0 when the socket is ready, or -1
/// with errno ETIME when the time-out passed first, or with the system's errno when the wait itself
/// failed. Any thread may call; nothing about the socket is changed.
int WaitForSocket(ACE_HANDLE handle, SocketReadiness readiness, const ACE_Time_Value* timeout);

}  // namespace sonvik
