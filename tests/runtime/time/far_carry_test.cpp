// Carries of whole days far beyond the hours that a time of day holds (2^31 h, some 245,000
// years): every value lands on its exact date and time, or on the end of the date range that it
// would pass. The expected instants come from the tests' own calendar on 128-bit integers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <ostream>

#include "runtime/time/date_time.h"
#include "sonvik/time_stamp.h"
#include "tests/runtime/time/civil_calendar.h"
#include "tests/support/time_stamp_fields.h"

namespace sonvik {
namespace {

// Milliseconds since 1970-01-01 00:00:00.000, wide enough for any date of a 32-bit year plus any
// sum of 32-bit hours, minutes, seconds and milliseconds.
__extension__ using Wide = __int128;

constexpr Wide kMillisecondsPerDay = 86400000;
constexpr int64_t kSecondsPerDay = 86400;

struct Moment {
  int year, month, day, hours, minutes, seconds, milliseconds;
};

std::ostream& operator<<(std::ostream& stream, const Moment& m) {
  return stream << m.year << "-" << m.month << "-" << m.day << " " << m.hours << ":" << m.minutes
                << ":" << m.seconds << "." << std::setfill('0') << std::setw(3) << m.milliseconds
                << std::setfill(' ');
}

Wide InstantOf(const Moment& m) {
  const Wide days = test::DaysFromCivil({m.year, m.month, m.day});
  const Wide time = ((Wide{m.hours} * 60 + m.minutes) * 60 + m.seconds) * 1000 + m.milliseconds;
  return days * kMillisecondsPerDay + time;
}

Wide FloorDivide(Wide amount, Wide unit) {
  return amount / unit - (amount % unit < 0 ? 1 : 0);
}

// The date and the time of day, in [0, 24 h), of an instant.
Moment MomentOf(Wide instant) {
  const Wide days = FloorDivide(instant, kMillisecondsPerDay);
  const auto rest = static_cast<int>(instant - days * kMillisecondsPerDay);
  const test::CivilDate date = test::CivilFromDays(static_cast<int64_t>(days));
  return {static_cast<int>(date.year),
          static_cast<int>(date.month),
          static_cast<int>(date.day),
          rest / 3600000,
          rest / 60000 % 60,
          rest / 1000 % 60,
          rest % 1000};
}

const Wide kFirstInstant = InstantOf({INT_MIN, 1, 1, 0, 0, 0, 0});
const Wide kLastInstant = InstantOf({INT_MAX, 12, 31, 23, 59, 59, 999});
// Beyond either end of the range, whatever the start.
const Wide kFarBeyond = Wide{1} << 100;

// The exact value of a double in milliseconds, rounded half away from zero: the mantissa and
// exponent taken apart, so no step of floating-point arithmetic rounds on the way.
Wide ExactMilliseconds(double seconds) {
  if (std::fabs(seconds) >= 0x1p62) return seconds < 0 ? -kFarBeyond : kFarBeyond;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(seconds), &exponent);
  const Wide mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
  const int shift = exponent - 53;
  Wide magnitude = 0;
  if (shift >= 0) {
    magnitude = (mantissa * 1000) << shift;
  } else if (shift > -100) {
    const Wide divisor = Wide{1} << -shift;
    magnitude = (mantissa * 1000 + divisor / 2) / divisor;
  }
  return seconds < 0 ? -magnitude : magnitude;
}

Wide Clamped(Wide instant) {
  if (instant > kLastInstant) return kLastInstant;
  if (instant < kFirstInstant) return kFirstInstant;
  return instant;
}

// A start that holds exactly the fields given, through the field setters: the time may leave the
// day, as AddMilliseconds leaves it.
CDateTime Start(const Moment& m) {
  CDateTime value(m.year, m.month, m.day, CTimeOfDay());
  value.SetHour(m.hours);
  value.SetMinute(m.minutes);
  value.SetSecond(m.seconds);
  value.SetMillisecond(m.milliseconds);
  return value;
}

Moment Held(const CDateTime& value) {
  const CTimeOfDay& t = value.GetTime();
  return {value.GetYear(), value.GetMonth(), value.GetDay(),     t.GetHours(),
          t.GetMinutes(),  t.GetSeconds(),   t.GetMilliseconds()};
}

bool IsCalendarDate(const Moment& m) {
  if (m.year == 0 || m.month < 1 || m.month > 12) return false;
  return m.day >= 1 && m.day <= test::DaysInMonth(m.year, m.month);
}

bool IsTimeOfDay(const Moment& m) {
  return m.hours >= 0 && m.hours < 24 && m.minutes >= 0 && m.minutes < 60 && m.seconds >= 0 &&
         m.seconds < 60 && m.milliseconds >= 0 && m.milliseconds < 1000;
}

enum class Move {
  kAddSeconds,       // CDateTime::AddSeconds(amount)
  kAddMilliseconds,  // CDateTime::AddMilliseconds(amount)
  kAddDays,          // CDateTime::AddDays(amount)
  kStampTime,        // the stamp's SetTime(stampTime), and CDateTime from a stamp made with it
};

enum class Lands { kExactly, kAtTheLast, kAtTheFirst };

struct Case {
  Moment start;
  Move move;
  double amount;     // seconds, milliseconds or days
  int stampTime[4];  // hours, minutes, seconds, tenths
  Lands lands;
};

std::ostream& operator<<(std::ostream& stream, const Case& c) {
  constexpr const char* kMoveNames[] = {"AddSeconds", "AddMilliseconds", "AddDays", "SetTime"};
  stream << c.start << " " << kMoveNames[static_cast<int>(c.move)] << " ";
  if (c.move != Move::kStampTime) return stream << c.amount;
  return stream << c.stampTime[0] << " h " << c.stampTime[1] << " min " << c.stampTime[2] << " s "
                << c.stampTime[3] << " tenths";
}

Wide ExactTarget(const Case& c) {
  const Wide start = InstantOf(c.start);
  switch (c.move) {
    case Move::kAddSeconds:
      return start + ExactMilliseconds(c.amount);
    case Move::kAddMilliseconds:
      return start + static_cast<int64_t>(c.amount);
    case Move::kAddDays:
      return start + static_cast<int64_t>(c.amount) * kMillisecondsPerDay;
    case Move::kStampTime: {
      const Moment midnight{c.start.year, c.start.month, c.start.day, 0, 0, 0, 0};
      const int* t = c.stampTime;
      return InstantOf(midnight) + ((Wide{t[0]} * 60 + t[1]) * 60 + t[2]) * 1000 + Wide{t[3]} * 100;
    }
  }
  return 0;
}

// Seconds from the start of one day to the start of another, as the calendar counts them.
double SecondsBetween(const test::CivilDate& from, const test::CivilDate& to) {
  return static_cast<double>((test::DaysFromCivil(to) - test::DaysFromCivil(from)) *
                             kSecondsPerDay);
}

// Whole days from the start to the end of 2^31 hours.
constexpr int64_t kDaysIn2To31Hours = (int64_t{1} << 31) / 24;  // and 8 hours

test::CivilDate DaysAfter(const test::CivilDate& date, int64_t days) {
  return test::CivilFromDays(test::DaysFromCivil(date) + days);
}

Moment At(const test::CivilDate& date, int hours) {
  return {static_cast<int>(date.year),
          static_cast<int>(date.month),
          static_cast<int>(date.day),
          hours,
          0,
          0,
          0};
}

const test::CivilDate kLastDay{INT_MAX, 12, 31};
const test::CivilDate kFirstDay{INT_MIN, 1, 1};
const test::CivilDate kYear2000{2000, 1, 1};
// Days from which 2^31 hours reach the ends of the range: from midnight of the first, 08:00 of the
// last day; back from midnight of the second, 16:00 of the first day.
const test::CivilDate kHoursBeforeTheLastDay = DaysAfter(kLastDay, -kDaysIn2To31Hours);
const test::CivilDate kHoursAfterTheFirstDay = DaysAfter(kFirstDay, kDaysIn2To31Hours + 1);

Case Seconds(const Moment& start, double seconds, Lands lands) {
  return {start, Move::kAddSeconds, seconds, {}, lands};
}
Case Milliseconds(const Moment& start, int milliseconds, Lands lands) {
  return {start, Move::kAddMilliseconds, static_cast<double>(milliseconds), {}, lands};
}
Case Days(const Moment& start, int days, Lands lands) {
  return {start, Move::kAddDays, static_cast<double>(days), {}, lands};
}
Case StampTime(const Moment& start, int hours, int minutes, int seconds, int tenths, Lands lands) {
  return {start, Move::kStampTime, 0, {hours, minutes, seconds, tenths}, lands};
}

TEST(FarCarry, EveryValueLandsOnItsExactDateAndTimeOrOnTheEndOfTheRange) {
  using enum Lands;
  const Moment y2000 = At(kYear2000, 0);
  const Moment march7 = {2005, 3, 7, 0, 0, 0, 0};
  const Moment march7Noon = {2005, 3, 7, 12, 0, 0, 0};
  const Moment lastDay = At(kLastDay, 0);
  const Moment beforeLastDay = At(kHoursBeforeTheLastDay, 0);
  const Moment afterFirstDay = At(kHoursAfterTheFirstDay, 0);
  const double toLastDay = SecondsBetween(kYear2000, kLastDay);
  const double toFirstDay = SecondsBetween(kYear2000, kFirstDay);
  const Case cases[] = {
      // From the issue.
      Seconds(y2000, 1e300, kAtTheLast),
      StampTime(march7, INT_MAX, 60, 0, 0, kExactly),
      StampTime(march7, INT_MAX, INT_MAX, 0, 0, kExactly),
      StampTime(march7, INT_MIN, 0, 0, -1, kExactly),

      // Huge totals of seconds, both ways. 7730941132800 s are 2^31 h.
      Seconds(y2000, -1e300, kAtTheFirst),
      Seconds(march7, HUGE_VAL, kAtTheLast),
      Seconds(march7, -HUGE_VAL, kAtTheFirst),
      Seconds(march7, 7730941132800.0, kExactly),
      Seconds(march7, -7730941136400.0, kExactly),
      Seconds(march7Noon, 1e15, kExactly),
      Seconds(march7Noon, -1e15, kExactly),
      Seconds(march7Noon, 0x1p62, kAtTheLast),
      Seconds(march7Noon, -0x1p62, kAtTheFirst),
      Seconds(At(kFirstDay, 0), 1e16, kExactly),
      Seconds({INT_MAX, 12, 31, 23, 59, 58, 0}, -1e16, kExactly),
      // Inside the hours that the time of day holds, as ever: (2^31 - 1) h 59 min 58.5 s.
      Seconds(march7, 7730941132798.5, kExactly),
      Seconds(march7, -7730941136398.5, kExactly),

      // Fractions that round at the millisecond, far beyond 2^31 h: 62.5 ms is away from zero.
      Seconds(march7, 0x1p43 + 0.0625, kExactly),
      Seconds(march7, -(0x1p43 + 0.0625), kExactly),
      Seconds(march7, 0x1p43 + 0.998046875, kExactly),
      Seconds(march7, -(0x1p43 + 0.998046875), kExactly),

      // Totals from 2000 that land just inside the ends of the range (8 s is the step of a double
      // there) and just beyond them.
      Seconds(y2000, toLastDay + 86392, kExactly),
      Seconds(y2000, toLastDay + 86400, kAtTheLast),
      Seconds(y2000, toFirstDay, kExactly),
      Seconds(y2000, toFirstDay + 8, kExactly),
      Seconds(y2000, toFirstDay - 8, kAtTheFirst),
      // At the ends themselves, rounding decides: 0.9996 s rounds to the next second.
      Seconds({INT_MAX, 12, 31, 23, 59, 58, 0}, 1.9994, kExactly),
      Seconds({INT_MAX, 12, 31, 23, 59, 58, 0}, 1.9996, kAtTheLast),
      Seconds({INT_MIN, 1, 1, 0, 0, 1, 0}, -1.0004, kExactly),
      Seconds({INT_MIN, 1, 1, 0, 0, 1, 0}, -1.0006, kAtTheFirst),

      // Milliseconds added to a time whose hours are already at the ends of 32 bits.
      Milliseconds({2005, 3, 7, INT_MAX, 0, 0, 0}, 3600000, kExactly),
      Milliseconds({2005, 3, 7, INT_MAX, 59, 59, 0}, 1000, kExactly),
      Milliseconds({2005, 3, 7, INT_MAX, 0, 0, 0}, 2147483000, kExactly),
      Milliseconds({2005, 3, 7, INT_MIN, 0, 0, 0}, -3600000, kExactly),
      Milliseconds({2005, 3, 7, INT_MIN, 0, 0, 0}, -2147483000, kExactly),
      // 2^31 - 1 hours after the one day are 07:00 of the last; 2^31 before the other, 16:00 of
      // the first.
      Milliseconds(At(kHoursBeforeTheLastDay, INT_MAX), 61199000, kExactly),
      Milliseconds(At(kHoursBeforeTheLastDay, INT_MAX), 61200000, kAtTheLast),
      Milliseconds(At(kHoursAfterTheFirstDay, INT_MIN), -57600000, kExactly),
      Milliseconds(At(kHoursAfterTheFirstDay, INT_MIN), -57601000, kAtTheFirst),
      // and to an ordinary one, which leaves the day without a fold.
      Milliseconds(march7, INT_MAX, kExactly),
      Milliseconds(march7, INT_MIN, kExactly),

      // Days.
      Days(march7Noon, INT_MAX, kExactly),
      Days(march7Noon, INT_MIN, kExactly),
      Days({INT_MAX, 12, 1, 12, 0, 0, 0}, 30, kExactly),
      Days({INT_MAX, 12, 1, 12, 0, 0, 0}, 31, kAtTheLast),
      Days({INT_MIN, 1, 31, 12, 0, 0, 0}, -30, kExactly),
      Days({INT_MIN, 1, 31, 12, 0, 0, 0}, -31, kAtTheFirst),

      // The stamp's time with its fields at the ends of 32 bits.
      StampTime(march7, INT_MAX, INT_MAX, INT_MAX, INT_MAX, kExactly),
      StampTime(march7, INT_MIN, INT_MIN, INT_MIN, INT_MIN, kExactly),
      StampTime(march7, INT_MAX, 59, 59, 9, kExactly),
      StampTime(march7, INT_MIN, 0, 0, 0, kExactly),
      StampTime(march7, 0, INT_MAX, 0, INT_MIN, kExactly),
      // and reaching the ends of the range.
      StampTime(lastDay, 23, 59, 60, 0, kAtTheLast),
      StampTime(beforeLastDay, INT_MAX, 60, 0, 0, kExactly),
      StampTime(beforeLastDay, INT_MAX, 60 + 959, 59, 9, kExactly),
      StampTime(beforeLastDay, INT_MAX, 60 + 960, 0, 0, kAtTheLast),
      StampTime(afterFirstDay, INT_MIN, -960, 0, 0, kExactly),
      StampTime(afterFirstDay, INT_MIN, -960, 0, -1, kAtTheFirst),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c);
    const Wide exact = ExactTarget(c);
    const Wide target = Clamped(exact);
    // The row says where it lands; a row whose numbers say otherwise tests something else.
    ASSERT_EQ(c.lands, exact > kLastInstant    ? Lands::kAtTheLast
                       : exact < kFirstInstant ? Lands::kAtTheFirst
                                               : Lands::kExactly);
    const Moment expected = MomentOf(target);

    if (c.move != Move::kStampTime) {
      CDateTime moved = Start(c.start);
      if (c.move == Move::kAddSeconds) moved.AddSeconds(c.amount);
      if (c.move == Move::kAddMilliseconds) moved.AddMilliseconds(static_cast<int>(c.amount));
      if (c.move == Move::kAddDays) moved.AddDays(static_cast<int>(c.amount));
      const Moment held = Held(moved);
      SCOPED_TRACE(::testing::Message() << "held " << held << ", expected " << expected);
      ASSERT_TRUE(IsCalendarDate(held));
      EXPECT_TRUE(InstantOf(held) == target);
      // AddMilliseconds alone may leave the time beyond the day.
      if (c.move != Move::kAddMilliseconds) {
        EXPECT_TRUE(IsTimeOfDay(held));
      }
      continue;
    }

    const int* t = c.stampTime;
    const test::StampFields stamp{expected.year,
                                  expected.month,
                                  expected.day,
                                  expected.hours,
                                  expected.minutes,
                                  expected.seconds,
                                  expected.milliseconds / 100};
    TimeStamp* set = TimeStamp::Create(c.start.year, c.start.month, c.start.day, 0, 0, 0, 0);
    ASSERT_NE(set, nullptr);
    set->SetTime(t[0], t[1], t[2], t[3]);
    test::ExpectStamp(*set, stamp);
    TimeStamp::Destroy(set);
    // Create keeps the tenths x 100 in 32 bits; beyond that the stamp holds other milliseconds.
    if (std::llabs(t[3]) > INT_MAX / 100) continue;
    TimeStamp* made =
        TimeStamp::Create(c.start.year, c.start.month, c.start.day, t[0], t[1], t[2], t[3]);
    ASSERT_NE(made, nullptr);
    const Moment fromStamp = Held(CDateTime(*made));
    TimeStamp::Destroy(made);
    SCOPED_TRACE(::testing::Message()
                 << "from the stamp " << fromStamp << ", expected " << expected);
    ASSERT_TRUE(IsCalendarDate(fromStamp));
    EXPECT_TRUE(InstantOf(fromStamp) == target);
    EXPECT_TRUE(IsTimeOfDay(fromStamp));
  }
}

}  // namespace
}  // namespace sonvik
