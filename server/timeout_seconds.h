#pragma once

#include <ace/Time_Value.h>

namespace sonvik {

/// The seconds of a time-out as the log lines print them: -1 when there is none.
inline int TimeoutSeconds(const ACE_Time_Value* timeout) {
  return timeout == nullptr ? -1 : static_cast<int>(timeout->sec());
}

}  // namespace sonvik
