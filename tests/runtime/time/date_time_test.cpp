/*
 * Checks the behaviour of CDateTime: how it validates and carries dates, counts days, stops at the
 * ends of its range, and turns into text, streams and bytes. Expected dates and day numbers come
 * either from literal tables or from the tests' own calendar helpers, so the class is not measured
 * against itself. Results mostly pass through one field-by-field comparison that reads what the
 * object holds without normalising it. The tests are independent of each other, except that the
 * last one installs a process-wide clock seam and has to clear it again.
 */
#include "runtime/time/date_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "runtime/streams/memory_writer.h"
#include "tests/runtime/time/civil_calendar.h"
#include "tests/runtime/time/expected_bytes.h"
#include "tests/support/fixed_clock.h"

namespace sonvik {
namespace {

// Plain fields with no checks, so a row can also describe input outside the calendar, such as hour
// 25 or month 13.
struct Moment {
  int year, month, day, hours, minutes, seconds, milliseconds;
};

// Compares the stored fields one by one, which tells 24:30 on 7 March from 00:30 on 8 March. The
// checks are non-fatal, so a mismatch reports the other wrong fields too; callers that loop add a
// trace to identify the row.
void ExpectMoment(const CDateTime& value, const Moment& expected) {
  EXPECT_EQ(value.GetYear(), expected.year);
  EXPECT_EQ(value.GetMonth(), expected.month);
  EXPECT_EQ(value.GetDay(), expected.day);
  EXPECT_EQ(value.GetTime().GetHours(), expected.hours);
  EXPECT_EQ(value.GetTime().GetMinutes(), expected.minutes);
  EXPECT_EQ(value.GetTime().GetSeconds(), expected.seconds);
  EXPECT_EQ(value.GetTime().GetMilliseconds(), expected.milliseconds);
}

// The constructor replaces an invalid date by 1-1-1 but keeps the time, while a time outside the
// day is carried into a valid date. For example, -49 h is -3 days + 23 h, so 1 March 2005 becomes
// 26 February at 23:00.
TEST(DateTime, ConstructionValidatesAndFoldsTheTimeIntoTheDate) {
  const struct {
    Moment given;
    Moment held;
  } cases[] = {
      {{2005, 2, 29, 10, 0, 0, 0}, {1, 1, 1, 10, 0, 0, 0}},
      {{2004, 2, 29, 10, 0, 0, 0}, {2004, 2, 29, 10, 0, 0, 0}},
      {{2000, 2, 29, 10, 0, 0, 0}, {2000, 2, 29, 10, 0, 0, 0}},
      {{1900, 2, 29, 10, 0, 0, 0}, {1, 1, 1, 10, 0, 0, 0}},
      {{2005, 12, 31, 25, 0, 0, 0}, {2006, 1, 1, 1, 0, 0, 0}},
      {{2005, 1, 1, 0, 0, 0, -1}, {2004, 12, 31, 23, 59, 59, 999}},
      {{2005, 3, 1, -49, 0, 0, 0}, {2005, 2, 26, 23, 0, 0, 0}},
      {{0, 6, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0}},
      {{-1, 6, 1, 0, 0, 0, 0}, {-1, 6, 1, 0, 0, 0, 0}},
      {{2005, 13, 1, 12, 0, 0, 0}, {1, 1, 1, 12, 0, 0, 0}},
      {{2005, 4, 31, 12, 0, 0, 0}, {1, 1, 1, 12, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Moment& g = c.given;
    // Minutes and seconds are zero in the given rows, so the trace leaves them out.
    SCOPED_TRACE(::testing::Message() << g.year << "-" << g.month << "-" << g.day << " " << g.hours
                                      << ":" << g.milliseconds);
    ExpectMoment(CDateTime(g.year, g.month, g.day,
                           CTimeOfDay(g.hours, g.minutes, g.seconds, g.milliseconds)),
                 c.held);
  }
}

// Unlike the constructor, Set carries the surplus day onward: 29 February 2005 becomes 1 March,
// and only the return value tells that the date was refused.
TEST(DateTime, SetReportsAnInvalidDateAndRollsItOverInsteadOfResettingIt) {
  CDateTime value;
  EXPECT_FALSE(value.Set(2005, 2, 29, CTimeOfDay(10, 0, 0, 0)));
  ExpectMoment(value, {2005, 3, 1, 10, 0, 0, 0});
  EXPECT_TRUE(value.Set(2005, 3, 7, CTimeOfDay(23, 0, 0, 0)));
  ExpectMoment(value, {2005, 3, 7, 23, 0, 0, 0});
}

// Every date before 1 March 4801 BC as well as after it: validity, the day number and the way
// back agree with the era count.
TEST(DateTime, DayNumbersAgreeWithAnEraCountOverFourteenThousandYears) {
  // Anchors the count to the known Julian day of 1 January 2000, independently of the calendar
  // helper used below.
  EXPECT_EQ(CDateTime(2000, 1, 1, CTimeOfDay()).ToDayNumber(), 2451545);
  for (int year = -10000; year <= 4000; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // Days 1 and 28 exist in every month; 29 to 31 probe each possible month length.
      for (int day : {1, 28, 29, 30, 31}) {
        CDateTime value;
        // The setters are used because the constructor would turn an invalid date into the valid
        // 1-1-1, and IsValid could then never be seen to refuse it.
        value.SetYear(year);
        value.SetMonth(month);
        value.SetDay(day);
        // There is no year 0: the year -1 is followed directly by the year 1.
        const bool valid = year != 0 && day <= test::DaysInMonth(year, month);
        // Fatal checks end the test at the first mismatch; the loops visit about 840,000 dates and
        // could otherwise flood the output.
        ASSERT_EQ(value.IsValid(), valid) << year << "-" << month << "-" << day;
        if (!valid) continue;
        const int64_t expected = test::JulianDayOf({year, month, day});
        ASSERT_EQ(value.ToDayNumber(), expected) << year << "-" << month << "-" << day;
        CDateTime back;
        back.FromDayNumber(static_cast<int>(expected));
        ASSERT_EQ(back.GetYear(), year);
        ASSERT_EQ(back.GetMonth(), month);
        ASSERT_EQ(back.GetDay(), day);
      }
    }
  }
}

TEST(DateTime, ValidityOfFieldsFarOutOfRangeIsComputedWithoutOverflow) {
  CDateTime value;
  value.SetMonth(INT_MAX);
  EXPECT_FALSE(value.IsValid());
  // Starting afresh leaves just one bad field in each case. The year INT_MAX set further down is
  // itself acceptable, so there it is the day that makes the date invalid.
  value = CDateTime();
  value.SetDay(INT_MIN);
  EXPECT_FALSE(value.IsValid());
  value = CDateTime();
  value.SetYear(INT_MAX);
  value.SetDay(INT_MAX);
  EXPECT_FALSE(value.IsValid());
}

// Far from today as near it, a date that IsValid accepts is kept, with its own day number, and one
// it refuses is reported. The day number of a date far out does not fit the 32 bits that
// ToDayNumber returns, so there the days to a date 1000 days nearer to today are checked both ways.
TEST(DateTime, EveryDateThatIsValidAcceptsIsKeptWithItsDayNumber) {
  // Checks the helper itself first. 1 March of the year -4801 has day number -32044, and 1 January
  // -4804 lies 3 * 365 + 31 + 29 = 1155 days earlier, which gives -33199.
  EXPECT_EQ(test::JulianDayOf({-4804, 1, 1}), -33199);
  // With no year 0, leap years BC are shifted by one: -4801 counts as -4800 and -1000001 as
  // -1000000, both divisible by 400, so both have a 29 February.
  const test::CivilDate valid[] = {
      {-4804, 1, 1},    {-4801, 2, 29},    {-4801, 3, 1},     {-4802, 12, 31},
      {-32768, 1, 1},   {-1000001, 2, 29}, {INT_MIN, 1, 1},   {INT_MIN, 12, 31},
      {5000000, 7, 15}, {INT_MAX, 2, 28},  {INT_MAX, 12, 31},
  };
  const CTimeOfDay noon(12, 0, 0, 0);
  for (const test::CivilDate& date : valid) {
    const int year = static_cast<int>(date.year);
    const int month = static_cast<int>(date.month);
    const int day = static_cast<int>(date.day);
    SCOPED_TRACE(::testing::Message() << year << "-" << month << "-" << day);
    ExpectMoment(CDateTime(year, month, day, noon), {year, month, day, 12, 0, 0, 0});
    CDateTime set;
    EXPECT_TRUE(set.Set(year, month, day, noon));
    ExpectMoment(set, {year, month, day, 12, 0, 0, 0});
    EXPECT_TRUE(set.IsValid());

    const int64_t julian = test::JulianDayOf(date);
    // The year 5000000 still fits, at about 1.83e9 days; the years at INT_MIN and INT_MAX do not.
    if (julian >= INT_MIN && julian <= INT_MAX) {
      EXPECT_EQ(set.ToDayNumber(), julian);
    }
    // Stepping towards today keeps the second date inside the range even when the first is at its
    // very end.
    const int step = date.year < 0 ? 1000 : -1000;
    const test::CivilDate nearer = test::CivilFromDays(test::DaysFromCivil(date) + step);
    const CDateTime other(static_cast<int>(nearer.year), static_cast<int>(nearer.month),
                          static_cast<int>(nearer.day), noon);
    // A constructor that refused the nearer date would leave the year 1, which shows here before
    // the day counts are compared.
    EXPECT_EQ(other.GetYear(), nearer.year);
    EXPECT_EQ(other.DaysBetween(set), step);
    CDateTime moved = set;
    moved.AddDays(step);
    EXPECT_TRUE(moved == other);
  }

  // -4802 and -4900 count as -4801 and -4899, neither of them a leap year; INT_MIN and INT_MAX
  // have no 29 February either.
  const test::CivilDate invalid[] = {
      {-4801, 2, 30}, {-4802, 2, 29}, {-4900, 2, 29}, {INT_MIN, 2, 29}, {INT_MAX, 2, 29}, {0, 1, 1},
  };
  for (const test::CivilDate& date : invalid) {
    const int year = static_cast<int>(date.year);
    const int month = static_cast<int>(date.month);
    const int day = static_cast<int>(date.day);
    SCOPED_TRACE(::testing::Message() << year << "-" << month << "-" << day);
    ExpectMoment(CDateTime(year, month, day, noon), {1, 1, 1, 12, 0, 0, 0});
    CDateTime set;
    EXPECT_FALSE(set.Set(year, month, day, noon));
  }
}

// The range runs from the first millisecond of 1 January of the year -2^31 to the last of
// 31 December of the year 2^31 - 1. A value that moves past an end stops at it, date and time:
// it never moves back, and one held at an end stays there. Inside the range values move as ever.
TEST(DateTime, AValueMovingPastAnEndOfTheRangeStopsAtIt) {
  enum class Move { kAddSeconds, kAddDays, kConstruct };
  // Stopping at an end sets the time as well: 10:00 on the last day plus one day gives
  // 23:59:59.999, not 10:00. The row adding 86399.999 s to midnight lands exactly on the last
  // millisecond, so it tests reaching the end rather than passing it.
  const struct {
    Moment start;
    Move move;
    double amount;  // seconds or days; kConstruct takes the start's time of day as given
    Moment moved;
  } cases[] = {
      {{INT_MAX, 12, 31, 23, 59, 59, 999},
       Move::kAddSeconds,
       1,
       {INT_MAX, 12, 31, 23, 59, 59, 999}},
      {{INT_MAX, 12, 31, 23, 59, 59, 0}, Move::kAddSeconds, 5, {INT_MAX, 12, 31, 23, 59, 59, 999}},
      {{INT_MAX, 12, 31, 12, 0, 0, 0}, Move::kAddSeconds, 1e9, {INT_MAX, 12, 31, 23, 59, 59, 999}},
      {{INT_MAX, 12, 31, 0, 0, 0, 0},
       Move::kAddSeconds,
       86399.999,
       {INT_MAX, 12, 31, 23, 59, 59, 999}},
      {{INT_MAX, 12, 31, 23, 59, 59, 999},
       Move::kAddSeconds,
       -1,
       {INT_MAX, 12, 31, 23, 59, 58, 999}},
      {{INT_MIN, 1, 1, 0, 0, 0, 0}, Move::kAddSeconds, -1, {INT_MIN, 1, 1, 0, 0, 0, 0}},
      {{INT_MIN, 1, 1, 0, 0, 0, 500}, Move::kAddSeconds, -1, {INT_MIN, 1, 1, 0, 0, 0, 0}},
      {{INT_MIN, 1, 1, 0, 0, 1, 0}, Move::kAddSeconds, -1, {INT_MIN, 1, 1, 0, 0, 0, 0}},
      {{INT_MIN, 1, 1, 12, 0, 0, 0}, Move::kAddSeconds, -1e9, {INT_MIN, 1, 1, 0, 0, 0, 0}},
      {{-4801, 3, 1, 0, 0, 0, 0}, Move::kAddSeconds, -1, {-4801, 2, 29, 23, 59, 59, 0}},
      {{INT_MAX, 12, 31, 10, 0, 0, 0}, Move::kAddDays, 1, {INT_MAX, 12, 31, 23, 59, 59, 999}},
      {{INT_MAX, 12, 30, 10, 0, 0, 0}, Move::kAddDays, 1, {INT_MAX, 12, 31, 10, 0, 0, 0}},
      {{INT_MIN, 1, 1, 10, 0, 0, 0}, Move::kAddDays, -1, {INT_MIN, 1, 1, 0, 0, 0, 0}},
      {{INT_MIN, 1, 2, 10, 0, 0, 0}, Move::kAddDays, -1, {INT_MIN, 1, 1, 10, 0, 0, 0}},
      {{INT_MAX, 12, 31, 48, 0, 0, 0}, Move::kConstruct, 1, {INT_MAX, 12, 31, 23, 59, 59, 999}},
      {{INT_MAX, 12, 31, 23, 59, 59, 1000},
       Move::kConstruct,
       1,
       {INT_MAX, 12, 31, 23, 59, 59, 999}},
      {{INT_MIN, 1, 1, -1, 0, 0, 0}, Move::kConstruct, -1, {INT_MIN, 1, 1, 0, 0, 0, 0}},
      {{INT_MIN, 1, 1, 0, 0, 0, -1}, Move::kConstruct, -1, {INT_MIN, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Moment& s = c.start;
    SCOPED_TRACE(::testing::Message()
                 << s.year << "-" << s.month << "-" << s.day << " " << s.hours << ":" << s.minutes
                 << ":" << s.seconds << "." << s.milliseconds << " move "
                 << static_cast<int>(c.move) << " by " << c.amount);
    const CTimeOfDay time(s.hours, s.minutes, s.seconds, s.milliseconds);
    // For kConstruct the time is what pushes the value past the end, so the start used for
    // comparison is midnight of the same date.
    const CDateTime start = c.move == Move::kConstruct
                                ? CDateTime(s.year, s.month, s.day, CTimeOfDay())
                                : CDateTime(s.year, s.month, s.day, time);
    CDateTime moved = start;
    if (c.move == Move::kAddSeconds) moved.AddSeconds(c.amount);
    if (c.move == Move::kAddDays) moved.AddDays(static_cast<int>(c.amount));
    if (c.move == Move::kConstruct) moved = CDateTime(s.year, s.month, s.day, time);
    ExpectMoment(moved, c.moved);
    // The sign of the amount gives the direction, which is its sole use for kConstruct. Equality
    // passes, because a value already at an end stays there.
    EXPECT_FALSE(c.amount > 0 ? moved < start : start < moved);
  }
}

TEST(DateTime, DayArithmetic) {
  CDateTime value(2005, 3, 7, CTimeOfDay(23, 30, 0, 0));
  CDateTime kept = value;
  // AddMilliseconds leaves the hour beyond the day, 23:30 + 1 h = 24:30 on the same date, whereas
  // AddSeconds with the same hour carries into 8 March.
  kept.AddMilliseconds(3600000);
  ExpectMoment(kept, {2005, 3, 7, 24, 30, 0, 0});
  CDateTime moved = value;
  moved.AddSeconds(3600);
  ExpectMoment(moved, {2005, 3, 8, 0, 30, 0, 0});

  CDateTime shifted = value;
  // 7 days back reach 28 February, 28 more 31 January and 31 more 31 December: 66 in all.
  shifted.AddDays(-66);
  ExpectMoment(shifted, {2004, 12, 31, 23, 30, 0, 0});
  // The result is the receiver minus the argument, so the later date asking about the earlier one
  // gets a positive count.
  EXPECT_EQ(value.DaysBetween(shifted), 66);
  EXPECT_EQ(shifted.DaysBetween(value), -66);
}

TEST(DateTime, TextForms) {
  const CDateTime value(2005, 3, 7, CTimeOfDay(14, 5, 9, 250));
  EXPECT_EQ(value.ToString(), "2005-03-07 14:05:09");
  EXPECT_EQ(value.ToFileString(), "2005-03-07_140509");
  EXPECT_EQ(value.DateToString(), "2005-03-07");

  CDateTime longYear;
  longYear.SetYear(12345);
  longYear.SetMonth(6);
  longYear.SetDay(7);
  // The date text holds ten characters, so a fifth year digit pushes out the last digit of the
  // day.
  EXPECT_EQ(longYear.DateToString(), "12345-06-0");

  // Each field differs from the text parsed next, so one left untouched would show; the
  // millisecond must become 0 although the text has none.
  CDateTime parsed(1999, 1, 1, CTimeOfDay(1, 1, 1, 1));
  parsed.Parse("2005-03-07 14:05:09");
  ExpectMoment(parsed, {2005, 3, 7, 14, 5, 9, 0});
  // Text that ends after the month leaves the day as it was, here 7 from the previous parse.
  parsed.Parse("2006-04");
  EXPECT_EQ(parsed.GetYear(), 2006);
  EXPECT_EQ(parsed.GetMonth(), 4);
  EXPECT_EQ(parsed.GetDay(), 7);
}

TEST(DateTime, StreamFormRoundTrips) {
  const CDateTime value(2005, 3, 7, CTimeOfDay(14, 5, 9, 0));
  std::ostringstream out;
  out << value;
  // The leading space and the closing bar belong to the form, and the reader below has to accept
  // both.
  EXPECT_EQ(out.str(), " 2005-03-07,14:05:09.000|");

  std::istringstream in(out.str());
  CDateTime read;
  in >> read;
  EXPECT_TRUE(read == value);
}

TEST(DateTime, ComparesByDayNumberThenByTime) {
  const CDateTime midnight(2005, 3, 8, CTimeOfDay(0, 0, 0, 0));
  const CDateTime eleven(2005, 3, 7, CTimeOfDay(23, 0, 0, 0));
  const CDateTime ten(2005, 3, 7, CTimeOfDay(22, 0, 0, 0));
  // Comparing times alone would put 00:00 before 23:00; the day number has to decide first.
  EXPECT_FALSE(midnight < eleven);
  EXPECT_TRUE(eleven < midnight);
  EXPECT_TRUE(ten < eleven);
  EXPECT_TRUE(ten <= ten);
  EXPECT_TRUE(eleven >= ten);
  EXPECT_TRUE(ten != eleven);
  // 21:60 is carried to 22:00 on construction, so the two values hold equal fields.
  EXPECT_TRUE(ten == CDateTime(2005, 3, 7, CTimeOfDay(21, 60, 0, 0)));
}

TEST(DateTime, SerialisesTagDateAndTime) {
  const CDateTime value(2005, 3, 7, CTimeOfDay(14, 5, 9, 250));
  CMemoryWriter writer;
  value.Serialize(writer);
  // The hours are stored apart, after the rest of the time in milliseconds: 5 * 60000 + 9 * 1000 +
  // 250 = 309250. The record takes 16 bytes.
  const std::vector<uint8_t> expected =
      test::ExpectedBytes().UInt32(4).UInt16(2005).UInt8(3).UInt8(7).UInt32(309250).Int32(14).Get();
  ASSERT_TRUE(writer.IsOk());
  EXPECT_EQ(std::vector<uint8_t>(writer.GetBytes().begin(), writer.GetBytes().end()), expected);

  CMemoryReader reader(writer.GetBytes());
  CDateTime read;
  read.Deserialize(reader);
  ASSERT_TRUE(reader.IsOk());
  EXPECT_TRUE(read == value);
}

TEST(DateTime, DeserialisesTheYearSignExtendedAndWithoutChecks) {
  // The 16-bit year 0xFFFF reads as -1, and 30 February and hour 30 stay as sent, without the
  // reset or carry that the constructor applies.
  const std::vector<uint8_t> bytes =
      test::ExpectedBytes().UInt32(0).UInt16(0xFFFF).UInt8(2).UInt8(30).UInt32(0).Int32(30).Get();
  CMemoryReader reader(bytes);
  CDateTime read;
  read.Deserialize(reader);
  ASSERT_TRUE(reader.IsOk());
  ExpectMoment(read, {-1, 2, 30, 30, 0, 0, 0});
}

TEST(DateTime, HoursFromAPeerBeyondThirtyTwoBitsStillCompareRight) {
  // 600 hours is more milliseconds than 32 bits hold; the record is taken as it came.
  const std::vector<uint8_t> bytes =
      test::ExpectedBytes().UInt32(4).UInt16(2005).UInt8(3).UInt8(7).UInt32(0).Int32(600).Get();
  CMemoryReader reader(bytes);
  CDateTime farAhead;
  farAhead.Deserialize(reader);
  ASSERT_TRUE(reader.IsOk());
  const CDateTime sameDay(2005, 3, 7, CTimeOfDay(1, 0, 0, 0));
  // 600 h are 2,160,000,000 ms, above the signed limit of 2,147,483,647. A total wrapped to 32
  // bits would be negative and put this value before 01:00. Both directions are checked.
  EXPECT_TRUE(sameDay < farAhead);
  EXPECT_FALSE(farAhead < sameDay);
}

TEST(DateTime, NowTakesDateAndTimeFromOneReading) {
  test::ScopedFixedClock clock(test::March7th2005(14, 5, 9, 250));
  ExpectMoment(CDateTime::Now(), {2005, 3, 7, 14, 5, 9, 250});
}

// A clock that moves past midnight between two readings: the first says 23:59:59.999 on
// 7 March, every later one 00:00:00.000 on 8 March.
CalendarTime StraddlingMidnight() {
  // The count lasts for the whole process and is never reset, so the step over midnight happens
  // once, on the very first reading.
  static std::atomic<int> readings{0};
  if (readings.fetch_add(1) == 0) return test::March7th2005(23, 59, 59, 999);
  return CalendarTime{2005, 3, 8, 0, 0, 0, 0};
}

uint32_t NoTicks() {
  return 0;
}

TEST(DateTime, NowIsNeverADayWrongAtMidnight) {
  // The clock is handed over by address, so the seam has static storage and outlives the call that
  // installs it.
  static constexpr ClockSeam kSeam{&StraddlingMidnight, &NoTicks};
  SetClockForTesting(&kSeam);
  const CDateTime now = CDateTime::Now();
  // The seam is cleared before the check, so later tests do not run on this clock.
  SetClockForTesting(nullptr);
  // Separate readings for date and time would give 7 March 00:00:00.000 or 8 March 23:59:59.999,
  // each almost a day off.
  ExpectMoment(now, {2005, 3, 7, 23, 59, 59, 999});
}

}  // namespace
}  // namespace sonvik
