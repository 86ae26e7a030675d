#include "runtime/streams/socket_wait.h"

#include <ace/Time_Value.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>

namespace sonvik {

namespace {

using Clock = std::chrono::steady_clock;

timespec ToTimespec(Clock::duration left) {
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(left, Clock::duration::zero()));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(nanoseconds);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>((nanoseconds - seconds).count())};
}

}  // namespace

int WaitForSocket(ACE_HANDLE handle, SocketReadiness readiness, const ACE_Time_Value* timeout) {
  std::optional<Clock::time_point> deadline;
  if (timeout != nullptr) {
    deadline = Clock::now() + std::chrono::seconds(timeout->sec()) +
               std::chrono::microseconds(timeout->usec());
  }
  pollfd entry{handle, static_cast<short>(readiness), 0};
  for (;;) {
    timespec left{};
    if (deadline.has_value()) {
      left = ToTimespec(*deadline - Clock::now());
    }
    const int ready = ::ppoll(&entry, 1, deadline.has_value() ? &left : nullptr, nullptr);
    if (ready > 0) {
      return 0;
    }
    if (ready == 0) {
      errno = ETIME;
      return -1;
    }
    if (errno != EINTR) {
      return -1;
    }
  }
}

}  // namespace sonvik
