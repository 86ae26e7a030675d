#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "runtime/time/time_of_day.h"

namespace sonvik {
namespace {

using Fields = std::array<int, 4>;  // hours, minutes, seconds, milliseconds

Fields FieldsOf(const CTimeOfDay& time) {
  return {time.GetHours(), time.GetMinutes(), time.GetSeconds(), time.GetMilliseconds()};
}

constexpr int kMaxHours = std::numeric_limits<int>::max();
constexpr int kMinHours = std::numeric_limits<int>::min();
constexpr Fields kLast = {kMaxHours, 59, 59, 0};
constexpr Fields kFirst = {kMinHours, -59, -59, 0};

// Seconds may come from a peer as any float: a match offset of the identification reply goes
// through SetSeconds when a user asks for it as a time of day. A total beyond what the fields hold
// is held at the end of the range, hours included, and what is left of it is no fraction of a
// second, so nothing overflows and the milliseconds stay 0. Totals inside the range are spread
// as ever.
TEST(TimeOfDayHostileInput, SecondsBeyondTheRangeAreHeldAtItsEnd) {
  const struct {
    double seconds;
    Fields set;
    Fields addedToAnHour;
  } cases[] = {
      {-2.6582018e38, kFirst, kFirst},  // the float 0xFF480000 of a match offset a fuzzer sent
      {1e300, kLast, kLast},
      {-1e19, kFirst, kFirst},
      {std::numeric_limits<double>::infinity(), kLast, kLast},
      {-std::numeric_limits<double>::infinity(), kFirst, kFirst},
      // Within 64-bit seconds, but 2777777777 hours do not fit in 32 bits.
      {1e13, kLast, kLast},
      {-1e13, kFirst, kFirst},
      // (2^31 - 1) h 59 min 58.5 s, and its negative: inside the range; an hour more is not.
      {7730941132798.5, {kMaxHours, 59, 58, 500}, kLast},
      {-7730941136398.5, {kMinHours, -59, -58, -500}, {kMinHours + 1, -59, -58, -500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    CTimeOfDay time;
    time.SetSeconds(c.seconds);
    EXPECT_EQ(FieldsOf(time), c.set);
    time = CTimeOfDay(1, 0, 0, 0);
    time.AddSeconds(c.seconds);
    EXPECT_EQ(FieldsOf(time), c.addedToAnHour);
  }
}

// Fields from a peer or a file may carry the hours beyond 32 bits; the value is then held at the
// end of the range, while the hours just inside it carry as ever.
TEST(TimeOfDayHostileInput, ConstructionCarryingBeyondTheHoursRangeIsHeldAtItsEnd) {
  const struct {
    Fields given;
    Fields held;
  } cases[] = {
      {{kMaxHours, kMaxHours, kMaxHours, kMaxHours}, {kMaxHours, 59, 59, 0}},
      {{kMaxHours, 60, 0, 0}, {kMaxHours, 59, 59, 0}},
      {{kMaxHours, 59, 59, 999}, {kMaxHours, 59, 59, 999}},
      {{kMinHours, kMinHours, kMinHours, kMinHours}, {kMinHours, 0, 0, 0}},
      {{kMinHours, 0, 0, -1}, {kMinHours, 0, 0, 0}},
      {{kMinHours + 1, 0, 0, -1}, {kMinHours, 59, 59, 999}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.given[0] << " " << c.given[1] << " " << c.given[2] << " " << c.given[3]);
    EXPECT_EQ(FieldsOf(CTimeOfDay(c.given[0], c.given[1], c.given[2], c.given[3])), c.held);
  }
}

}  // namespace
}  // namespace sonvik
