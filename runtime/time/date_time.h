#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "runtime/streams/serializable.h"
#include "runtime/time/time_of_day.h"

class TimeStamp;

namespace sonvik {

/// A date of the proleptic Gregorian calendar with a time of day. Negative years count backwards
/// from 1 BC (year -1); there is no year 0.
///
/// A constructed value always holds a valid date and a time in [0, 24 h): whole days of the time
/// are folded into the date, and an invalid date becomes 0001-01-01 (the time stays). Every date
/// of a 32-bit year is held, with its day number: the range runs from 1 January of the year -2^31
/// at 00:00:00.000 to 31 December of the year 2^31 - 1 at 23:59:59.999. Whole days are carried
/// into the date exactly, however far beyond the 2^31 hours of a CTimeOfDay they reach, so a value
/// that normalising, AddSeconds, AddMilliseconds or AddDays moves lands on its exact date and
/// time; one that would pass an end stops at that end, date and time, so it never moves the other
/// way. The field setters store values unchecked. A plain value: one object is used by one thread
/// at a time.
class CDateTime : public CSerializable {
 public:
  /// 0001-01-01 00:00:00.000, the value other code uses as "unset".
  CDateTime() : CDateTime(1, 1, 1, CTimeOfDay()) {}
  CDateTime(int year, int month, int day, const CTimeOfDay& time);
  /// The same for the time `time.days` x 24 h + `time.time`, which may lie far beyond the hours
  /// of a CTimeOfDay (`time.days` of magnitude below 2^62).
  CDateTime(int year, int month, int day, const DaysAndTime& time);
  /// Read through the stamp's virtual getters, then validated and normalised like any date.
  explicit CDateTime(const TimeStamp& stamp);
  CDateTime(const CDateTime&) = default;
  CDateTime& operator=(const CDateTime&) = default;
  ~CDateTime() override = default;

  /// Stores the values and normalises, like the constructor, but keeps an invalid date.
  /// Returns whether the date was valid.
  bool Set(int year, int month, int day, const CTimeOfDay& time);

  int GetYear() const { return year_; }
  int GetMonth() const { return month_; }
  int GetDay() const { return day_; }
  const CTimeOfDay& GetTime() const { return time_; }

  // Store one field unchanged: no check, no normalisation.
  void SetYear(int year) { year_ = year; }
  void SetMonth(int month) { month_ = month; }
  void SetDay(int day) { day_ = day; }
  void SetHour(int hours) { time_.SetHour(hours); }
  void SetMinute(int minutes) { time_.SetMinute(minutes); }
  void SetSecond(int seconds) { time_.SetSecond(seconds); }
  void SetMillisecond(int milliseconds) { time_.SetMillisecond(milliseconds); }

  /// The date survives the round trip through its day number: month 1-12, a day of that month
  /// (29 February in Gregorian leap years only) and a year other than 0. Every date it accepts is
  /// held as it is.
  bool IsValid() const;
  /// Folds whole days of the time into the date; the time then lies in [0, 24 h).
  void Normalize();

  /// The Julian day number of the date (2000-01-01 is 2451545, -4804-01-01 is -33199); the time is
  /// ignored. A date more than about 5.8 million years from 4713 BC has a number beyond 32 bits,
  /// of which the low 32 are returned.
  int ToDayNumber() const;
  /// Sets the date from a Julian day number (every 32-bit number is a held date); the time is
  /// untouched.
  void FromDayNumber(int dayNumber);
  /// Moves the date by `days`; the time is untouched, unless the date stops at an end of the range.
  void AddDays(int days);
  /// Adds to the time, rounding as CTimeOfDay::AddSeconds rounds, then normalises; the whole days
  /// of the sum move the date however many they are (1e300 s stops at the last millisecond).
  void AddSeconds(double seconds);
  /// Adds to the time only, without normalising: the time may leave the day. A sum beyond the
  /// hours that the time holds normalises instead, so that the value stays exact.
  void AddMilliseconds(int milliseconds);
  /// This date's day number minus the other's; the times are ignored.
  int DaysBetween(const CDateTime& other) const;

  /// The current local date and time, from one reading of the clock.
  void SetNow();
  static CDateTime Now();

  /// "YYYY-MM-DD HH:MM:SS", as 2005-03-07 14:05:09.
  std::string ToString() const;
  /// "YYYY-MM-DD_HHMMSS", as 2005-03-07_140509.
  std::string ToFileString() const;
  /// "YYYY-MM-DD", cut at 10 characters (the year 12345 gives 12345-06-0).
  std::string DateToString() const;
  /// The part after the first blank (all of `text` without one) goes to CTimeOfDay::Parse; then
  /// "%d-%d-%d" is read into year, month and day. Fields not matched keep their values; nothing
  /// is checked or normalised.
  void Parse(const std::string& text);

  /// UInt32 4, UInt16 year (its low 16 bits), UInt8 month, UInt8 day, then the time.
  void Serialize(CBinaryWriter& writer) const override;
  /// Reads that form (the year sign-extended from 16 bits); no check, no normalisation. Fields
  /// whose read failed keep their values.
  void Deserialize(CBinaryReader& reader) override;

  /// Same date and same time.
  bool operator==(const CDateTime& other) const;
  /// By day number first, then by time.
  bool operator<(const CDateTime& other) const;

 private:
  /// The day number, wide enough for any fields.
  int64_t WideDayNumber() const;
  /// Sets the date; a day beyond the range holds the value at the end it passes, time included.
  void SetFromWideDayNumber(int64_t dayNumber);
  /// Takes `time.time` as the time and moves the date by `time.days`, stopping at the ends.
  void MoveBy(const DaysAndTime& time);

  int32_t year_ = 1;
  int32_t month_ = 1;
  int32_t day_ = 1;
  CTimeOfDay time_;
};

inline bool operator!=(const CDateTime& a, const CDateTime& b) {
  return !(a == b);
}
inline bool operator>(const CDateTime& a, const CDateTime& b) {
  return b < a;
}
inline bool operator<=(const CDateTime& a, const CDateTime& b) {
  return !(a > b);
}
inline bool operator>=(const CDateTime& a, const CDateTime& b) {
  return !(a < b);
}

/// Writes the year right-aligned in 5 blanks, "-MM-DD," and the time's stream form, as
/// " 2005-03-07,14:05:09.000|".
std::ostream& operator<<(std::ostream& stream, const CDateTime& date);
/// Reads the year, any character, the month, any character, the day, any character and the time.
/// Fields not read keep their values.
std::istream& operator>>(std::istream& stream, CDateTime& date);

}  // namespace sonvik
