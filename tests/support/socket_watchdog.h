#pragma once

// A bound on a call that should return by itself: when it has not within the limit, the socket it
// waits on is shut down both ways, so that a wait that its time-out failed to bound ends the round
// instead of the test.

#include <sys/socket.h>

#include <chrono>

#include "tests/support/deadline_watch.h"

namespace sonvik::test {

/// Shuts `handle` down both ways unless destroyed within `limit`.
class SocketWatchdog {
 public:
  SocketWatchdog(int handle, std::chrono::milliseconds limit)
      : watch_(limit, [handle] { ::shutdown(handle, SHUT_RDWR); }) {}

 private:
  DeadlineWatch watch_;
};

}  // namespace sonvik::test
