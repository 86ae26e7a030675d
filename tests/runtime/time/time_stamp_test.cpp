/*
 * Checks the public TimeStamp, made with Create and released with Destroy, against the CDateTime
 * and TimeStampImp behind it. Create stores its values as given, while SetDate, SetTime and the
 * conversion to CDateTime put them in order: an impossible date becomes 1-1-1 and surplus time
 * moves the date. The finest unit of a stamp is a tenth of a second, so milliseconds are cut down
 * to it.
 */
#include "sonvik/time_stamp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "runtime/platform/allocation.h"
#include "runtime/time/date_time.h"
#include "runtime/time/time_stamp_imp.h"
#include "tests/support/time_stamp_fields.h"

namespace sonvik {
namespace {

using test::ExpectStamp;
using Stamp = test::StampFields;

// Owns a stamp made by TimeStamp::Create for the length of one test.
struct CreatedStamp {
  explicit CreatedStamp(const Stamp& s)
      : stamp(TimeStamp::Create(s.year, s.month, s.day, s.hour, s.minute, s.second, s.tenths)) {}
  // Destroy accepts null, so a failed Create needs no special case here.
  ~CreatedStamp() { TimeStamp::Destroy(stamp); }
  TimeStamp* stamp;
};

TEST(TimeStamp, CreateKeepsTheValuesUnchecked) {
  CreatedStamp created({2005, 2, 30, 10, 0, 0, 5});
  ASSERT_NE(created.stamp, nullptr);
  ExpectStamp(*created.stamp, {2005, 2, 30, 10, 0, 0, 5});
}

// The time of day, 10:00:00.5, survives both the replaced date and the valid one that follows.
TEST(TimeStamp, SetDateTurnsAnInvalidDateIntoTheFirstDayAndKeepsTheTime) {
  CreatedStamp created({2005, 2, 30, 10, 0, 0, 5});
  created.stamp->SetDate(2005, 2, 30);
  ExpectStamp(*created.stamp, {1, 1, 1, 10, 0, 0, 5});
  created.stamp->SetDate(2005, 3, 7);
  ExpectStamp(*created.stamp, {2005, 3, 7, 10, 0, 0, 5});
}

TEST(TimeStamp, SetTimeCarriesIntoTheDate) {
  CreatedStamp created({2005, 3, 7, 0, 0, 0, 0});
  created.stamp->SetTime(25, 0, 0, 0);
  ExpectStamp(*created.stamp, {2005, 3, 8, 1, 0, 0, 0});
  // The calls build on one another: the date is still the 8th from the 25 hours above, and 15
  // tenths add one second and leave 5.
  created.stamp->SetTime(10, 0, 0, 15);
  ExpectStamp(*created.stamp, {2005, 3, 8, 10, 0, 1, 5});
  // One tenth before midnight borrows a whole day, so the date steps back to the 7th.
  created.stamp->SetTime(0, 0, 0, -1);
  ExpectStamp(*created.stamp, {2005, 3, 7, 23, 59, 59, 9});
}

TEST(TimeStamp, SetTimeTakesAnyNumberOfTenthsWithoutOverflow) {
  // INT_MAX tenths are 214748364.7 s: 2485 days, 12:19:24.7.
  CreatedStamp created({2005, 3, 7, 0, 0, 0, 0});
  created.stamp->SetTime(0, 0, 0, INT_MAX);
  // Year, month and day are taken from the stamp itself, so this line tests the time alone; the
  // day count below tests the date.
  ExpectStamp(*created.stamp, {created.stamp->GetYear(), created.stamp->GetMonth(),
                               created.stamp->GetDay(), 12, 19, 24, 7});
  const CDateTime start(2005, 3, 7, CTimeOfDay());
  EXPECT_EQ(CDateTime(*created.stamp).DaysBetween(start), 2485);
}

// Whole seconds of the tenths added to seconds near the ends of 32 bits: the time is the one that
// seconds + tenths / 10 make, carried into minutes, hours and days.
TEST(TimeStamp, SetTimeCarriesTenthsIntoSecondsBeyondThirtyTwoBits) {
  const struct {
    int seconds, tenths;
  } cases[] = {{INT_MAX, 15}, {INT_MAX, INT_MAX}, {INT_MIN, -15}, {INT_MIN, INT_MIN}};
  constexpr int64_t kMillisecondsPerDay = 86400000;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s " << c.tenths << " tenths");
    const int64_t total = int64_t{c.seconds} * 1000 + int64_t{c.tenths} * 100;
    // Division truncates toward zero, so a negative remainder needs one day less to keep rest
    // within 0 to 86399999. For INT_MIN s and -15 tenths the total is -2147483649500 ms, which
    // gives day -24856 and rest 74750500, or 20:45:50.5.
    const int64_t days = total / kMillisecondsPerDay - (total % kMillisecondsPerDay < 0 ? 1 : 0);
    const int64_t rest = total - days * kMillisecondsPerDay;
    CreatedStamp created({2005, 3, 7, 0, 0, 0, 0});
    created.stamp->SetTime(0, 0, c.seconds, c.tenths);
    ExpectStamp(*created.stamp,
                {created.stamp->GetYear(), created.stamp->GetMonth(), created.stamp->GetDay(),
                 static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                 static_cast<int>(rest / 1000 % 60), static_cast<int>(rest % 1000 / 100)});
    const CDateTime start(2005, 3, 7, CTimeOfDay());
    EXPECT_EQ(CDateTime(*created.stamp).DaysBetween(start), days);
  }
}

TEST(TimeStamp, TenthsAreTruncatedMilliseconds) {
  const TimeStampImp stamp(CDateTime(2005, 3, 7, CTimeOfDay(10, 0, 0, 999)));
  EXPECT_EQ(stamp.GetTenths(), 9);
}

TEST(TimeStamp, DestroyFreesAndClearsThePointerAndIgnoresNull) {
  TimeStamp* stamp = TimeStamp::Create(2005, 3, 7, 0, 0, 0, 0);
  ASSERT_NE(stamp, nullptr);
  TimeStamp::Destroy(stamp);
  EXPECT_EQ(stamp, nullptr);
  // Destroy has set the pointer to null, so this second call frees nothing twice.
  TimeStamp::Destroy(stamp);
  EXPECT_EQ(stamp, nullptr);
}

TEST(TimeStamp, CreateGivesNullWhenMemoryCannotBeHad) {
  SetAllocationFaultForTesting([] { return true; });
  TimeStamp* stamp = TimeStamp::Create(2005, 3, 7, 0, 0, 0, 0);
  // The fault is switched off before the check, so that it does not reach the tests that run
  // later.
  SetAllocationFaultForTesting(nullptr);
  EXPECT_EQ(stamp, nullptr);
}

TEST(TimeStamp, DateTimeFromAStampIsValidatedAndNormalised) {
  CreatedStamp invalid({2005, 2, 30, 10, 0, 0, 5});
  const CDateTime fromInvalid(*invalid.stamp);
  // Five tenths become 500 ms, and February 30 becomes the first day.
  EXPECT_TRUE(fromInvalid == CDateTime(1, 1, 1, CTimeOfDay(10, 0, 0, 500)));

  CreatedStamp late({2005, 3, 7, 25, 0, 0, 0});
  EXPECT_TRUE(CDateTime(*late.stamp) == CDateTime(2005, 3, 8, CTimeOfDay(1, 0, 0, 0)));

  // Building a TimeStampImp from a stamp corrects the date as well, unlike Create.
  const TimeStampImp copied(*invalid.stamp);
  ExpectStamp(copied, {1, 1, 1, 10, 0, 0, 5});
}

}  // namespace
}  // namespace sonvik
