#pragma once

// The seven fields of a TimeStamp as its getters give them, for the tests of the class itself and
// for those that reach it through the loaded module. Header only.

#include <gtest/gtest.h>

#include "sonvik/time_stamp.h"

namespace sonvik::test {

struct StampFields {
  int year, month, day, hour, minute, second, tenths;
};

/// Expects `stamp`'s getters to give `expected`. The stamp may come from the loaded module, whose
/// type information a program that loads it at run time does not link: the undefined-behaviour
/// sanitizer's check of the dynamic type is left out here.
__attribute__((no_sanitize("vptr"))) inline void ExpectStamp(const TimeStamp& stamp,
                                                             const StampFields& expected) {
  EXPECT_EQ(stamp.GetYear(), expected.year);
  EXPECT_EQ(stamp.GetMonth(), expected.month);
  EXPECT_EQ(stamp.GetDay(), expected.day);
  EXPECT_EQ(stamp.GetHour(), expected.hour);
  EXPECT_EQ(stamp.GetMinute(), expected.minute);
  EXPECT_EQ(stamp.GetSecond(), expected.second);
  EXPECT_EQ(stamp.GetTenths(), expected.tenths);
}

}  // namespace sonvik::test
