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
// The last and the first millisecond that AddSeconds spreads over the fields (a negative total
// gives fields that are all zero or negative).
constexpr Fields kLast = {kMaxHours, 59, 59, 999};
constexpr Fields kFirst = {kMinHours, -59, -59, -999};

// Seconds may come from a peer as any float: a match offset of the identification reply goes
// through SetSeconds when a user asks for it as a time of day. A total beyond what the fields hold
// is held at the end of the range, hours included, so nothing overflows. Totals inside the range
// are spread as ever.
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
// end of the range, the last or the first millisecond that the carried fields hold, while the
// hours just inside it carry as ever.
TEST(TimeOfDayHostileInput, ConstructionCarryingBeyondTheHoursRangeIsHeldAtItsEnd) {
  const struct {
    Fields given;
    Fields held;
  } cases[] = {
      {{kMaxHours, kMaxHours, kMaxHours, kMaxHours}, {kMaxHours, 59, 59, 999}},
      {{kMaxHours, 60, 0, 0}, {kMaxHours, 59, 59, 999}},
      {{kMaxHours, 59, 59, 1000}, {kMaxHours, 59, 59, 999}},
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

// The fields as given, unchanged: a value as AddSeconds leaves it.
CTimeOfDay Stored(const Fields& fields) {
  CTimeOfDay time;
  time.SetHour(fields[0]);
  time.SetMinute(fields[1]);
  time.SetSecond(fields[2]);
  time.SetMillisecond(fields[3]);
  return time;
}

// A value that moves toward an end of the range and would pass it stops at the end: it never moves
// the other way, and one held at an end stays there.
TEST(TimeOfDayHostileInput, AValueMovingPastAnEndStopsAtItAndNeverMovesBack) {
  const struct {
    Fields start;
    double seconds;
    Fields moved;
  } cases[] = {
      {{kMaxHours, 59, 59, 999}, 1.0, kLast},
      {{kMaxHours, 59, 59, 999}, 0.0004, kLast},
      {{kMaxHours, 59, 59, 500}, 1.0, kLast},
      {{kMaxHours, 59, 59, 0}, 0.999, kLast},
      {{kMaxHours, 59, 59, 999}, -1.0, {kMaxHours, 59, 58, 999}},
      {{kMinHours, -59, -59, -999}, -1.0, kFirst},
      {{kMinHours, -59, -59, -500}, -1.0, kFirst},
      {{kMinHours, -59, -59, -999}, 1.0, {kMinHours, -59, -58, -999}},
      {{kMinHours, 0, 0, 0}, -1.0, {kMinHours, 0, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start[0] << " " << c.start[1] << " " << c.start[2] << " "
                                      << c.start[3] << " + " << c.seconds << " s");
    const CTimeOfDay start = Stored(c.start);
    CTimeOfDay time = start;
    time.AddSeconds(c.seconds);
    EXPECT_EQ(FieldsOf(time), c.moved);
    EXPECT_FALSE(c.seconds > 0 ? time < start : start < time);
  }
}

}  // namespace
}  // namespace sonvik
