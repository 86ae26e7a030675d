#pragma once

#include <ace/Semaphore.h>

#include <cerrno>

namespace sonvik {

/// Waits without limit until `semaphore` has a count, then takes one. A wait broken by a signal
/// handler is taken up again, whether the handler was installed with SA_RESTART or not. False,
/// with errno the system's and nothing taken, when the wait fails for another reason.
inline bool AcquireThroughSignals(ACE_Semaphore& semaphore) {
  while (semaphore.acquire() != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace sonvik
