/*
 * Checks CTimeOfDay through its public calls: construction, adding and setting seconds or
 * milliseconds, text, streams, the binary record, comparison and the clock. Mostly the results are
 * read back field by field through ExpectFields, because two values can be the same moment and
 * still hold different fields. The constructor carries downward, so the lower fields come out
 * non-negative, while SetSeconds and AddSeconds leave the sign on the fields. Hours are a plain
 * count that passes 24 and may be negative.
 */
#include "runtime/time/time_of_day.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <vector>

#include "runtime/streams/memory_reader.h"
#include "runtime/streams/memory_writer.h"
#include "tests/runtime/time/expected_bytes.h"
#include "tests/support/fixed_clock.h"

namespace sonvik {
namespace {

struct Fields {
  int hours, minutes, seconds, milliseconds;
};

void ExpectFields(const CTimeOfDay& time, const Fields& expected) {
  EXPECT_EQ(time.GetHours(), expected.hours);
  EXPECT_EQ(time.GetMinutes(), expected.minutes);
  EXPECT_EQ(time.GetSeconds(), expected.seconds);
  EXPECT_EQ(time.GetMilliseconds(), expected.milliseconds);
}

TEST(TimeOfDay, ConstructorCarriesIntoTheNextUnitAndNeverWrapsHours) {
  const struct {
    Fields given;
    Fields held;
  } cases[] = {
      {{0, 0, 0, -1}, {-1, 59, 59, 999}},
      {{1, 59, 59, 1500}, {2, 0, 0, 500}},
      {{25, 0, 0, 0}, {25, 0, 0, 0}},
      {{0, 0, -61, 0}, {-1, 58, 59, 0}},
      {{0, 0, 0, -1000}, {-1, 59, 59, 0}},
      {{0, 0, 0, INT_MAX}, {596, 31, 23, 647}},
      // The carry out of the milliseconds pushes the seconds past 32 bits.
      {{0, 0, INT_MAX, 1000}, {596523, 14, 8, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.given.hours << " " << c.given.minutes << " "
                                      << c.given.seconds << " " << c.given.milliseconds);
    ExpectFields(CTimeOfDay(c.given.hours, c.given.minutes, c.given.seconds, c.given.milliseconds),
                 c.held);
  }
  // The fields are -1, 59, 59, 999, and their sum, -3600000 + 3599999, gives back the -1 ms passed
  // in.
  EXPECT_EQ(CTimeOfDay(0, 0, 0, -1).ToMilliseconds(), -1);
  EXPECT_DOUBLE_EQ(CTimeOfDay(1, 2, 5, 500).ToSeconds(), 3725.5);
}

// Here a negative total gives zero or negative fields: -0.25 s is held as 0, 0, 0, -250, where the
// constructor would hold -1, 59, 59, 750.
TEST(TimeOfDay, AddingSecondsRoundsToTheMillisecondAndSpreadsTruncating) {
  CTimeOfDay time;
  time.SetSeconds(3725.5);
  ExpectFields(time, {1, 2, 5, 500});
  time.SetSeconds(-0.25);
  ExpectFields(time, {0, 0, 0, -250});
  time.SetSeconds(-3725.5);
  ExpectFields(time, {-1, -2, -5, -500});

  CTimeOfDay late(23, 59, 59, 0);
  late.AddSeconds(1.0);
  ExpectFields(late, {24, 0, 0, 0});

  CTimeOfDay fromMilliseconds;
  fromMilliseconds.SetMilliseconds(-1);
  ExpectFields(fromMilliseconds, {0, 0, 0, -1});
  // The sum is taken over the whole value: -1 + 3600001 = 3600000 ms, exactly one hour.
  fromMilliseconds.AddMilliseconds(3600001);
  ExpectFields(fromMilliseconds, {1, 0, 0, 0});
}

// Rounding has to come before the split into fields. 0.9996 s is 999.6 ms and rounds to 1000,
// which must become one second and not a millisecond field of 1000.
TEST(TimeOfDay, RoundingUpToAWholeSecondCarriesIntoTheSeconds) {
  const struct {
    double seconds;
    Fields held;
  } cases[] = {
      {0.9996, {0, 0, 1, 0}},
      {59.9999, {0, 1, 0, 0}},
      {3599.9996, {1, 0, 0, 0}},
      {-0.9996, {0, 0, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    CTimeOfDay time;
    time.SetSeconds(c.seconds);
    ExpectFields(time, c.held);
  }
}

TEST(TimeOfDay, TextForms) {
  const CTimeOfDay time(5, 7, 9, 999);
  // The 999 ms are cut off, not rounded up to 05:07:10.
  EXPECT_EQ(time.ToString(), "05:07:09");
  EXPECT_EQ(time.ToCompactString(), "050709");

  CTimeOfDay parsed(1, 1, 1, 1);
  parsed.Parse("12:34:56");
  ExpectFields(parsed, {12, 34, 56, 0});
  parsed = CTimeOfDay(1, 1, 1, 1);
  parsed.Parse("7:8");
  // The seconds missing from the text keep their old 1, but the milliseconds are cleared.
  ExpectFields(parsed, {7, 8, 1, 0});
  parsed.Parse("nonsense");
  ExpectFields(parsed, {7, 8, 1, 0});
}

TEST(TimeOfDay, StreamFormRoundTrips) {
  const struct {
    CTimeOfDay time;
    const char* text;
  } cases[] = {
      {CTimeOfDay(1, 2, 3, 4), "01:02:03.004|"},
      {CTimeOfDay(0, 0, 0, -1), "-01:59:59.999|"},
      {CTimeOfDay(123, 0, 0, 0), "123:00:00.000|"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    // With std::hex set on the stream, 123 hours would come out as 7b if the operator did not
    // write decimal itself.
    out << std::hex << c.time;
    EXPECT_EQ(out.str(), c.text);
    EXPECT_EQ(out.fill(), '0');
  }
  std::istringstream in("01:02:03.004|rest");
  CTimeOfDay read(9, 9, 9, 9);
  in >> read;
  ExpectFields(read, {1, 2, 3, 4});
  std::string rest;
  in >> rest;
  // Reading takes the closing '|' too, so the next extraction starts right after it.
  EXPECT_EQ(rest, "rest");

  std::istringstream cut("07:08");
  CTimeOfDay partial(9, 9, 9, 9);
  cut >> partial;
  EXPECT_TRUE(cut.fail());
  ExpectFields(partial, {7, 8, 9, 9});
}

TEST(TimeOfDay, SerialisesMillisecondsBelowTheHourThenTheHours) {
  CMemoryWriter writer;
  CTimeOfDay(3, 25, 7, 120).Serialize(writer);
  // 25 min 7 s 120 ms is 1500000 + 7000 + 120 = 1507120 ms.
  const std::vector<uint8_t> expected = test::ExpectedBytes().UInt32(1507120).Int32(3).Get();
  ASSERT_TRUE(writer.IsOk());
  EXPECT_EQ(std::vector<uint8_t>(writer.GetBytes().begin(), writer.GetBytes().end()), expected);

  CMemoryReader reader(writer.GetBytes());
  CTimeOfDay read;
  read.Deserialize(reader);
  ASSERT_TRUE(reader.IsOk());
  ExpectFields(read, {3, 25, 7, 120});
}

TEST(TimeOfDay, DeserialisingATruncatedRecordKeepsTheFieldsNotRead) {
  const std::vector<uint8_t> bytes = test::ExpectedBytes().UInt32(1507120).Get();
  CMemoryReader reader(bytes);
  CTimeOfDay read(9, 9, 9, 9);
  read.Deserialize(reader);
  EXPECT_FALSE(reader.IsOk());
  // The first word replaces minutes, seconds and milliseconds, and the absent hours stay 9.
  ExpectFields(read, {9, 25, 7, 120});
}

TEST(TimeOfDay, ComparisonsHoldBeyondThirtyTwoBitsOfMilliseconds) {
  // 600 hours and 2^32 milliseconds do not fit a 32-bit millisecond count; a peer can send both.
  const CTimeOfDay zero;
  const CTimeOfDay farAhead(600, 0, 0, 0);
  // 1193:02:47.296 is exactly 4294967296 ms, so its low 32 bits are zero and a count cut to 32
  // bits would equal midnight.
  const CTimeOfDay twoToThe32(1193, 2, 47, 296);
  EXPECT_LT(zero, farAhead);
  EXPECT_GT(farAhead, zero);
  EXPECT_NE(zero, twoToThe32);
  EXPECT_LT(CTimeOfDay(-600, 0, 0, 0), zero);

  EXPECT_TRUE(CTimeOfDay(1, 0, 0, 0) == CTimeOfDay(0, 60, 0, 0));
  EXPECT_TRUE(CTimeOfDay(1, 0, 0, 0) <= CTimeOfDay(0, 60, 0, 0));
  EXPECT_TRUE(CTimeOfDay(1, 0, 0, 0) >= CTimeOfDay(0, 60, 0, 0));
  EXPECT_FALSE(CTimeOfDay(1, 0, 0, 0) < CTimeOfDay(0, 60, 0, 0));
}

TEST(TimeOfDay, SetNowReadsTheLocalClock) {
  test::ScopedFixedClock clock(test::March7th2005(14, 5, 9, 250));
  CTimeOfDay now;
  now.SetNow();
  ExpectFields(now, {14, 5, 9, 250});
}

}  // namespace
}  // namespace sonvik
