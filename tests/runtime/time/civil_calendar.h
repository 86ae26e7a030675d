#pragma once

// Proleptic Gregorian dates and day counts by whole 400-year eras (146097 days each), with floor
// division throughout: a route to day numbers independent of the library's, for the tests of
// dates and of the stamps that a host reaches through the loaded module. Header only.

#include <cstdint>

namespace sonvik::test {

/// The Julian day number of 1970-01-01.
constexpr int64_t kJulianDayOf1970 = 2440588;

struct CivilDate {
  int64_t year;  // no year 0: 1 BC is -1
  int64_t month;
  int64_t day;
};

/// The year with 1 BC as 0, as the era count reckons.
constexpr int64_t AstronomicalYear(int64_t year) {
  return year < 0 ? year + 1 : year;
}

/// Days since 1970-01-01 of a date (no year 0).
constexpr int64_t DaysFromCivil(const CivilDate& date) {
  const int64_t year = AstronomicalYear(date.year) - (date.month <= 2 ? 1 : 0);
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear =
      (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/// The Julian day number of a date (no year 0).
constexpr int64_t JulianDayOf(const CivilDate& date) {
  return DaysFromCivil(date) + kJulianDayOf1970;
}

/// The date (no year 0) of a count of days since 1970-01-01.
constexpr CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const int64_t astronomical = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {astronomical <= 0 ? astronomical - 1 : astronomical, month,
          dayOfYear - (153 * shiftedMonth + 2) / 5 + 1};
}

constexpr bool IsLeapYear(int64_t year) {
  const int64_t y = AstronomicalYear(year);
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int DaysInMonth(int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace sonvik::test
