// TimeStamp as a host reaches it: from the built module, loaded with dlopen, with nothing of the
// module linked into this program.
#include "sonvik/time_stamp.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "tests/runtime/time/civil_calendar.h"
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

// The stamp's fields for a count of days since 1970-01-01 and a time of day in milliseconds, by
// the era count of the tests: an independent route from the module's day numbers.
StampFields StampOf(int64_t days, int64_t milliseconds) {
  const CivilDate date = CivilFromDays(days);
  return {static_cast<int>(date.year),
          static_cast<int>(date.month),
          static_cast<int>(date.day),
          static_cast<int>(milliseconds / 3600000),
          static_cast<int>(milliseconds / 60000 % 60),
          static_cast<int>(milliseconds / 1000 % 60),
          static_cast<int>(milliseconds % 1000 / 100)};
}

// Fields whose carries reach far beyond the 2^31 hours that a time of day holds: their whole days
// move the date exactly, and the time of day is the rest.
SONVIK_CALLS_INTO_MODULE void SetExtremeTimes(const TimeStampFunctions& stamps) {
  constexpr int64_t kMillisecondsPerDay = 86400000;
  const int64_t march7th2005 = DaysFromCivil({2005, 3, 7});
  const struct {
    int hour, minute, second, tenths;
  } cases[] = {
      {INT_MAX, 60, 0, 0},
      {INT_MAX, INT_MAX, 0, 0},
      {INT_MIN, 0, 0, -1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
  };
  TimeStamp* stamp = stamps.create(2005, 3, 7, 0, 0, 0, 0);
  ASSERT_NE(stamp, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.hour << " h " << c.minute << " min " << c.second << " s " << c.tenths);
    const int64_t total =
        ((int64_t{c.hour} * 60 + c.minute) * 60 + c.second) * 1000 + int64_t{c.tenths} * 100;
    const int64_t days = total / kMillisecondsPerDay - (total % kMillisecondsPerDay < 0 ? 1 : 0);
    stamp->SetDate(2005, 3, 7);
    stamp->SetTime(c.hour, c.minute, c.second, c.tenths);
    ExpectStamp(*stamp, StampOf(march7th2005 + days, total - days * kMillisecondsPerDay));
  }
  stamps.destroy(stamp);
}

TEST_F(ModuleTimeStampTest, ExtremeTimesMoveTheDateByTheirExactDays) {
  SetExtremeTimes(stamps_);
}

// Every date that the calendar has, from the year -2^31 to 2^31 - 1, is kept as set; a time that
// would move it past the first or the last day stops at the first or last millisecond of the range.
SONVIK_CALLS_INTO_MODULE void MoveAtTheEnds(const TimeStampFunctions& stamps) {
  TimeStamp* stamp = stamps.create(1, 1, 1, 0, 0, 0, 0);
  ASSERT_NE(stamp, nullptr);
  stamp->SetDate(-4804, 1, 1);
  ExpectStamp(*stamp, {-4804, 1, 1, 0, 0, 0, 0});
  stamp->SetTime(0, 0, -1, 0);
  ExpectStamp(*stamp, StampOf(DaysFromCivil({-4804, 1, 1}) - 1, 86399000));

  stamp->SetDate(INT_MAX, 12, 31);
  stamp->SetTime(23, 59, 59, 9);
  ExpectStamp(*stamp, {INT_MAX, 12, 31, 23, 59, 59, 9});
  stamp->SetTime(23, 59, 60, 9);
  ExpectStamp(*stamp, {INT_MAX, 12, 31, 23, 59, 59, 9});

  stamp->SetDate(INT_MIN, 1, 1);
  ExpectStamp(*stamp, {INT_MIN, 1, 1, 23, 59, 59, 9});
  stamp->SetTime(0, 0, -1, 0);
  ExpectStamp(*stamp, {INT_MIN, 1, 1, 0, 0, 0, 0});
  stamps.destroy(stamp);
}

TEST_F(ModuleTimeStampTest, DatesAtTheEndsOfTheRangeAreKeptAndHeld) {
  MoveAtTheEnds(stamps_);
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
