// TimeStamp as a host reaches it: from the built module, loaded with dlopen, with nothing of the
// module linked into this program.
#include "sonvik/time_stamp.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "tests/support/module/module_handle.h"
#include "tests/support/time_stamp_fields.h"

namespace sonvik::test {
namespace {

class ModuleTimeStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module_.IsOpen()) << module_.Error();
    stamps_ = module_.TimeStamps();
    ASSERT_NE(stamps_.create, nullptr);
    ASSERT_NE(stamps_.destroy, nullptr);
  }

  ModuleHandle module_{SONVIK_MODULE_PATH};
  TimeStampFunctions stamps_;
};

// What a host does with a stamp: the calls go through the table of the object that the module
// made.
SONVIK_CALLS_INTO_MODULE void CreateChangeAndDestroy(const TimeStampFunctions& stamps) {
  TimeStamp* stamp = stamps.create(2005, 2, 30, 10, 0, 0, 5);
  ASSERT_NE(stamp, nullptr);
  ExpectStamp(*stamp, {2005, 2, 30, 10, 0, 0, 5});
  stamp->SetDate(2005, 2, 30);
  ExpectStamp(*stamp, {1, 1, 1, 10, 0, 0, 5});
  stamp->SetDate(2005, 3, 7);
  stamp->SetTime(25, 0, 0, 0);
  ExpectStamp(*stamp, {2005, 3, 8, 1, 0, 0, 0});
  stamp->SetTime(10, 0, 0, 15);
  ExpectStamp(*stamp, {2005, 3, 8, 10, 0, 1, 5});

  stamps.destroy(stamp);
  EXPECT_EQ(stamp, nullptr);
  stamps.destroy(stamp);
  EXPECT_EQ(stamp, nullptr);
}

TEST_F(ModuleTimeStampTest, AHostCreatesChangesAndDestroysAStamp) {
  CreateChangeAndDestroy(stamps_);
}

// Proleptic Gregorian date of a count of days since 1970-01-01, by 400-year eras (astronomical
// years: 1 BC is 0); an independent route from the module's day numbers.
StampFields DateFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year),
          static_cast<int>(month),
          static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1),
          0,
          0,
          0,
          0};
}

SONVIK_CALLS_INTO_MODULE void SetExtremeTimes(const TimeStampFunctions& stamps) {
  constexpr int64_t kSecondsPerDay = 86400;
  constexpr int64_t k20050307 = 12849;  // days from 1970-01-01
  TimeStamp* stamp = stamps.create(2005, 3, 7, 0, 0, 0, 0);
  ASSERT_NE(stamp, nullptr);

  // The carries take the hours beyond 32 bits: the time is held at its last whole second,
  // (2^31 - 1) h 59 min 59 s, and its whole days move the date.
  stamp->SetTime(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
  const int64_t last = int64_t{INT_MAX} * 3600 + 3599;
  StampFields expected = DateFromDays(k20050307 + last / kSecondsPerDay);
  const int64_t rest = last % kSecondsPerDay;
  expected.hour = static_cast<int>(rest / 3600);
  expected.minute = static_cast<int>(rest / 60 % 60);
  expected.second = static_cast<int>(rest % 60);
  ExpectStamp(*stamp, expected);

  // The time is held at INT_MIN h, 16:00 on a day some 243,000 years before 2005, which lies
  // before the first day that dates are computed for: the date is held there.
  stamp->SetDate(2005, 3, 7);
  stamp->SetTime(INT_MIN, INT_MIN, INT_MIN, INT_MIN);
  const int64_t first = int64_t{INT_MIN} * 3600;
  const int64_t days = first / kSecondsPerDay - (first % kSecondsPerDay != 0 ? 1 : 0);
  ASSERT_EQ(first - days * kSecondsPerDay, 16 * 3600);
  ASSERT_LT(DateFromDays(k20050307 + days).year, -4800);
  ExpectStamp(*stamp, {-4801, 3, 1, 16, 0, 0, 0});
  stamps.destroy(stamp);
}

// Whatever the fields, the stamp holds a valid date.
TEST_F(ModuleTimeStampTest, ExtremeTimesGiveAValidDate) {
  SetExtremeTimes(stamps_);
}

// A host compiled long ago calls the functions by their places in the table, so the places are
// checked here by number rather than through this program's copy of the header. The Itanium C++
// ABI puts the offset to the top and the type information in front of the slots, and gives a
// virtual destructor two slots (the complete and the deleting one). In the class's own table the
// nine pure functions follow the destructor's slots.
TEST_F(ModuleTimeStampTest, TheTableOfVirtualFunctionsKeepsItsOrder) {
  void* const* table = static_cast<void* const*>(module_.Symbol("_ZTV9TimeStamp"));
  ASSERT_NE(table, nullptr);
  void* const pureVirtual = dlsym(RTLD_DEFAULT, "__cxa_pure_virtual");
  ASSERT_NE(pureVirtual, nullptr);
  constexpr int kFirstSlot = 2;
  EXPECT_NE(table[kFirstSlot], pureVirtual);
  EXPECT_NE(table[kFirstSlot + 1], pureVirtual);
  for (int slot = 2; slot < 11; ++slot) EXPECT_EQ(table[kFirstSlot + slot], pureVirtual) << slot;

  TimeStamp* stamp = stamps_.create(2005, 3, 7, 14, 5, 9, 2);
  ASSERT_NE(stamp, nullptr);
  void* const* slots = *reinterpret_cast<void* const* const*>(stamp);
  using Getter = int (*)(const TimeStamp*);
  const int expected[] = {2005, 3, 7, 14, 5, 9, 2};
  for (int i = 0; i < 7; ++i) {
    // The getters follow the destructor's two slots.
    EXPECT_EQ(reinterpret_cast<Getter>(slots[2 + i])(stamp), expected[i]) << "getter " << i;
  }
  using SetDate = void (*)(TimeStamp*, int, int, int);
  using SetTime = void (*)(TimeStamp*, int, int, int, int);
  reinterpret_cast<SetDate>(slots[9])(stamp, 2006, 4, 8);
  reinterpret_cast<SetTime>(slots[10])(stamp, 1, 2, 3, 4);
  ExpectStamp(*stamp, {2006, 4, 8, 1, 2, 3, 4});
  stamps_.destroy(stamp);
}

}  // namespace
}  // namespace sonvik::test
