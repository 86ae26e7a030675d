/*
 * Checks the bounded formatting and number helpers against fixed expected values. The formatting
 * tests fill a buffer with a marker character first, then look at the result, the text and the
 * bytes behind it, so a write past the limit shows up as a lost marker. The number tests
 * concentrate on boundaries: equal differences, NaN, negative halves and the largest values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/text/bounded_printf.h"
#include "runtime/text/numbers.h"

namespace sonvik {
namespace {

// Declared apart from its definition because GCC rejects the format attribute on a function
// definition; with it the compiler checks the arguments against the format.
int CallBoundedVPrintf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

int CallBoundedVPrintf(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = BoundedVPrintf(buffer, size, format, arguments);
  va_end(arguments);
  return result;
}

constexpr char kUntouched = '#';

// A text as long as `size` still counts as fitting: "abcd" into 4 gives 4 without a NUL, while
// "abcdef" gives -1.
struct BoundedCase {
  size_t size;
  std::string text;
  int result;
  bool terminated;  // a NUL follows the written characters
};

TEST(BoundedVPrintf, WritesAtMostSizeCharactersAndTerminatesOnlyShorterTexts) {
  const std::string longText(3000, 'x');
  const std::vector<BoundedCase> cases = {
      {4, "ab", 2, true},          {4, "abc", 3, true}, {4, "abcd", 4, false},
      {4, "abcdef", -1, false},    {1, "", 0, true},    {1, "a", 1, false},
      {2000, longText, -1, false},  // longer than any stack buffer inside
  };
  for (const BoundedCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 10) + " into " + std::to_string(c.size));
    // The spare bytes keep the marker checks below inside the vector, even when the text fills
    // `size`.
    std::vector<char> buffer(c.size + 8, kUntouched);
    const int result = CallBoundedVPrintf(buffer.data(), c.size, "%s", c.text.c_str());
    EXPECT_EQ(result, c.result);
    const size_t written = std::min(c.size, c.text.size());
    EXPECT_EQ(std::string(buffer.data(), written), c.text.substr(0, written));
    if (c.terminated) {
      EXPECT_EQ(buffer[written], '\0');
      EXPECT_EQ(buffer[written + 1], kUntouched);
    } else {
      EXPECT_EQ(buffer[c.size], kUntouched);
    }
  }
}

TEST(BoundedPrintf, AlwaysTerminatesInsideTheBuffer) {
  char buffer[12];
  std::memset(buffer, kUntouched, sizeof buffer);
  // The year 12345 makes the date eleven characters; the eleventh place gets the NUL.
  EXPECT_EQ(BoundedPrintf(buffer, 11, "%04d-%02d-%02d", 12345, 6, 7), 11);
  EXPECT_STREQ(buffer, "12345-06-0");
  EXPECT_EQ(buffer[11], kUntouched);

  EXPECT_EQ(BoundedPrintf(buffer, 11, "%04d-%02d-%02d", 2005, 3, 7), 10);
  EXPECT_STREQ(buffer, "2005-03-07");

  // Too long by more than the NUL's place: the result is -1, yet three digits and a NUL are
  // stored.
  EXPECT_EQ(BoundedPrintf(buffer, 4, "%d", 123456), -1);
  EXPECT_STREQ(buffer, "123");
}

// Comparisons with NaN are false, so its difference never exceeds epsilon and it counts as equal.
TEST(IsApproxEqual, FalseOnlyWhenTheDifferenceExceedsEpsilon) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(IsApproxEqual(1.0, 1.0001, 0.0001));
  EXPECT_FALSE(IsApproxEqual(1.0, 1.1, 0.05));
  EXPECT_TRUE(IsApproxEqual(1.0, 1.5, 0.5));
  EXPECT_FALSE(IsApproxEqual(-1.0, 1.0, 1.5));
  EXPECT_TRUE(IsApproxEqual(nan, 1.0, 0.0));
  EXPECT_TRUE(IsApproxEqual(1.0, nan, 0.0));
}

// Negative values may miss the nearest integer: -1.7 + 0.5 is -1.2, which truncates to -1.
TEST(RoundHalfUp, AddsOneHalfAndTruncatesTowardZero) {
  const struct {
    double x;
    int64_t rounded;
  } cases[] = {{2.5, 3},     {2.4, 2},  {-1.5, -1}, {-1.7, -1},
               {0.49999, 0}, {-0.5, 0}, {-2.6, -2}, {4294967296.5, 4294967297}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfUp(c.x), c.rounded) << c.x;
  }
}

TEST(NumberToString, PlainDecimalDigits) {
  EXPECT_EQ(NumberToString(0), "0");
  EXPECT_EQ(NumberToString(7), "7");
  EXPECT_EQ(NumberToString(4294967295UL), "4294967295");
  // This text assumes a 64-bit unsigned long.
  EXPECT_EQ(NumberToString(std::numeric_limits<unsigned long>::max()), "18446744073709551615");
}

}  // namespace
}  // namespace sonvik
