#include <gtest/gtest.h>

#include <limits>

#include "runtime/time/time_of_day.h"

namespace sonvik {
namespace {

// Seconds may come from a peer as any float: a match offset of the identification reply goes
// through SetSeconds when a user asks for it as a time of day. A total beyond the range of whole
// 64-bit seconds is held at the end of the range, and what is left of it is no fraction of a
// second, so nothing overflows and the milliseconds stay 0.
TEST(TimeOfDayHostileInput, SecondsBeyondTheRangeOfWholeSecondsLeaveNoMilliseconds) {
  const double cases[] = {
      -2.6582018e38,  // the float 0xFF480000 of a match offset a fuzzer sent
      1e300,
      -1e19,
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
  };
  for (const double seconds : cases) {
    SCOPED_TRACE(seconds);
    CTimeOfDay time;
    time.SetSeconds(seconds);
    EXPECT_EQ(time.GetMilliseconds(), 0);
    time = CTimeOfDay(1, 0, 0, 0);
    time.AddSeconds(seconds);
    EXPECT_EQ(time.GetMilliseconds(), 0);
  }
}

}  // namespace
}  // namespace sonvik
