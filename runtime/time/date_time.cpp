#include "runtime/time/date_time.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <istream>
#include <limits>
#include <ostream>

#include "runtime/platform/clock.h"
#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"
#include "runtime/text/bounded_printf.h"
#include "runtime/time/tenths.h"
#include "runtime/time/wide_arithmetic.h"
#include "sonvik/time_stamp.h"

namespace sonvik {

namespace {

constexpr double kSecondsPerMillisecond = 0.001;
constexpr size_t kTextSize = 100;
// Ten characters and the NUL: a longer date text is cut.
constexpr size_t kDateTextSize = 11;
// Written before every date, for the readers that check the form.
constexpr uint32_t kSerialFormTag = 4;
constexpr int kYearWidth = 5;
constexpr int kTwoDigits = 2;

struct CalendarDate {
  int64_t year;
  int64_t month;
  int64_t day;
};

// Fliegel and Van Flandern, every division truncating toward zero, on the year with 1 BC as 0.
// Their divisions truncate like floor divisions, and so give the calendar's day numbers, only
// where the quantities divided are not negative: from 1 March 4801 BC on.
constexpr int64_t kFirstDirectDayNumber = -32044;      // 1 March 4801 BC
constexpr int64_t kFirstDirectYearOfAnyMonth = -4799;  // 4800 BC, with 1 BC as 0

constexpr int64_t DirectDayNumber(int64_t year, int64_t month, int64_t day) {
  const int64_t a = (month - 14) / 12;
  return (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
         (3 * ((year + 4900 + a) / 100)) / 4 + day - 32075;
}

// The date of a day number, its year with 1 BC as 0.
constexpr CalendarDate DirectDate(int64_t dayNumber) {
  int64_t l = dayNumber + 68569;
  const int64_t n = (4 * l) / 146097;
  l = l - (146097 * n + 3) / 4;
  const int64_t i = (4000 * (l + 1)) / 1461001;
  l = l - (1461 * i) / 4 + 31;
  const int64_t j = (80 * l) / 2447;
  const int64_t day = l - (2447 * j) / 80;
  l = j / 11;
  return {100 * (n - 49) + i + l, j + 2 - 12 * l, day};
}

// Earlier dates are moved forward by whole 400-year cycles, each exactly 146097 days, into the
// years the formulas serve, and moved back after.
constexpr int64_t kYearsPerCycle = 400;
constexpr int64_t kDaysPerCycle = 146097;

constexpr int64_t CyclesToReach(int64_t amount, int64_t first, int64_t cycle) {
  return amount >= first ? 0 : (first - amount + cycle - 1) / cycle;
}

// The year before 1 is -1, so a negative year is moved up by one first; year 0 then computes as 0
// too and never survives the round trip, which is how it counts as invalid.
constexpr int64_t JulianDayNumber(int64_t year, int64_t month, int64_t day) {
  const int64_t y = year < 0 ? year + 1 : year;
  const int64_t cycles = CyclesToReach(y, kFirstDirectYearOfAnyMonth, kYearsPerCycle);
  return DirectDayNumber(y + cycles * kYearsPerCycle, month, day) - cycles * kDaysPerCycle;
}

constexpr CalendarDate FromJulianDayNumber(int64_t dayNumber) {
  const int64_t cycles = CyclesToReach(dayNumber, kFirstDirectDayNumber, kDaysPerCycle);
  CalendarDate date = DirectDate(dayNumber + cycles * kDaysPerCycle);
  date.year -= cycles * kYearsPerCycle;
  if (date.year <= 0) --date.year;
  return date;
}

// The days held: every date of a 32-bit year, from 1 January of the year -2^31 to 31 December of
// the year 2^31 - 1.
constexpr int64_t kFirstDayNumber = JulianDayNumber(std::numeric_limits<int32_t>::min(), 1, 1);
constexpr int64_t kLastDayNumber = JulianDayNumber(std::numeric_limits<int32_t>::max(), 12, 31);

// A value beyond the last day is held at the last millisecond of that day, 23:59:59.999; one
// before the first day at the first millisecond of it, 00:00:00.000.
constexpr int kLastHourOfDay = 23;
constexpr int kLastMinuteOfHour = 59;
constexpr int kLastSecondOfMinute = 59;
constexpr int kLastMillisecondOfSecond = 999;

}  // namespace

CDateTime::CDateTime(int year, int month, int day, const CTimeOfDay& time)
    : CDateTime(year, month, day, time.SplitDays()) {}

CDateTime::CDateTime(int year, int month, int day, const DaysAndTime& time)
    : year_(year), month_(month), day_(day) {
  const DaysAndTime rest = time.time.SplitDays();
  if (IsValid()) {
    MoveBy({time.days + rest.days, rest.time});
    return;
  }
  // The date is replaced whatever the time's whole days would have made of it.
  time_ = rest.time;
  year_ = 1;
  month_ = 1;
  day_ = 1;
}

CDateTime::CDateTime(const TimeStamp& stamp)
    : CDateTime(stamp.GetYear(), stamp.GetMonth(), stamp.GetDay(),
                TimeFromTenths(stamp.GetHour(), stamp.GetMinute(), stamp.GetSecond(),
                               stamp.GetTenths())) {}

bool CDateTime::Set(int year, int month, int day, const CTimeOfDay& time) {
  year_ = year;
  month_ = month;
  day_ = day;
  time_ = time;
  const bool valid = IsValid();
  Normalize();
  return valid;
}

int64_t CDateTime::WideDayNumber() const {
  return JulianDayNumber(year_, month_, day_);
}

void CDateTime::SetFromWideDayNumber(int64_t dayNumber) {
  // Beyond the days held the whole value stops at the end it would pass, so that it stays a valid
  // date and never moves the other way.
  if (dayNumber > kLastDayNumber) {
    dayNumber = kLastDayNumber;
    time_ = CTimeOfDay(kLastHourOfDay, kLastMinuteOfHour, kLastSecondOfMinute,
                       kLastMillisecondOfSecond);
  } else if (dayNumber < kFirstDayNumber) {
    dayNumber = kFirstDayNumber;
    time_ = CTimeOfDay();
  }
  const CalendarDate date = FromJulianDayNumber(dayNumber);
  year_ = NarrowToInt32(date.year);
  month_ = NarrowToInt32(date.month);
  day_ = NarrowToInt32(date.day);
}

bool CDateTime::IsValid() const {
  const CalendarDate date = FromJulianDayNumber(WideDayNumber());
  return date.year == year_ && date.month == month_ && date.day == day_;
}

void CDateTime::MoveBy(const DaysAndTime& time) {
  time_ = time.time;
  SetFromWideDayNumber(WideDayNumber() + time.days);
}

void CDateTime::Normalize() {
  MoveBy(time_.SplitDays());
}

int CDateTime::ToDayNumber() const {
  return NarrowToInt32(WideDayNumber());
}

void CDateTime::FromDayNumber(int dayNumber) {
  SetFromWideDayNumber(dayNumber);
}

void CDateTime::AddDays(int days) {
  SetFromWideDayNumber(WideDayNumber() + days);
}

void CDateTime::AddSeconds(double seconds) {
  // The whole days are taken out of the sum before it reaches the fields of the time, whose hours
  // end some 245,000 years on.
  MoveBy(time_.SplitDaysAfterAdding(seconds));
}

void CDateTime::AddMilliseconds(int milliseconds) {
  CTimeOfDay moved = time_;
  moved.AddMilliseconds(milliseconds);
  const DaysAndTime exact = time_.SplitDaysAfterAdding(milliseconds * kSecondsPerMillisecond);
  if (moved.SplitDays() == exact) {
    time_ = moved;
  } else {
    MoveBy(exact);
  }
}

int CDateTime::DaysBetween(const CDateTime& other) const {
  return NarrowToInt32(WideDayNumber() - other.WideDayNumber());
}

void CDateTime::SetNow() {
  // One reading for both parts: two readings could straddle midnight and be a day wrong.
  const CalendarTime now = ReadLocalTime();
  year_ = now.year;
  month_ = now.month;
  day_ = now.day;
  time_.SetHour(now.hour);
  time_.SetMinute(now.minute);
  time_.SetSecond(now.second);
  time_.SetMillisecond(now.millisecond);
}

CDateTime CDateTime::Now() {
  CDateTime now;
  now.SetNow();
  return now;
}

std::string CDateTime::ToString() const {
  char text[kTextSize];
  BoundedPrintf(text, sizeof text, "%04d-%02d-%02d %s", year_, month_, day_,
                time_.ToString().c_str());
  return text;
}

std::string CDateTime::ToFileString() const {
  char text[kTextSize];
  BoundedPrintf(text, sizeof text, "%04d-%02d-%02d_%s", year_, month_, day_,
                time_.ToCompactString().c_str());
  return text;
}

std::string CDateTime::DateToString() const {
  char text[kDateTextSize];
  BoundedPrintf(text, sizeof text, "%04d-%02d-%02d", year_, month_, day_);
  return text;
}

void CDateTime::Parse(const std::string& text) {
  const size_t blank = text.find(' ');
  time_.Parse(blank == std::string::npos ? text : text.substr(blank + 1));
  // How many fields matched does not matter: the others keep their values.
  (void)std::sscanf(text.c_str(), "%d-%d-%d", &year_, &month_, &day_);
}

void CDateTime::Serialize(CBinaryWriter& writer) const {
  writer.WriteUInt32(kSerialFormTag);
  writer.WriteUInt16(static_cast<uint16_t>(year_));
  writer.WriteUInt8(static_cast<uint8_t>(month_));
  writer.WriteUInt8(static_cast<uint8_t>(day_));
  time_.Serialize(writer);
}

void CDateTime::Deserialize(CBinaryReader& reader) {
  uint32_t tag = 0;
  reader.ReadUInt32(tag);
  uint16_t year = 0;
  reader.ReadUInt16(year);
  if (!reader.IsOk()) return;
  year_ = static_cast<int16_t>(year);
  uint8_t month = 0;
  reader.ReadUInt8(month);
  if (!reader.IsOk()) return;
  month_ = month;
  uint8_t day = 0;
  reader.ReadUInt8(day);
  if (!reader.IsOk()) return;
  day_ = day;
  time_.Deserialize(reader);
}

bool CDateTime::operator==(const CDateTime& other) const {
  return year_ == other.year_ && month_ == other.month_ && day_ == other.day_ &&
         time_ == other.time_;
}

bool CDateTime::operator<(const CDateTime& other) const {
  const int64_t mine = WideDayNumber();
  const int64_t theirs = other.WideDayNumber();
  if (mine != theirs) return mine < theirs;
  return time_ < other.time_;
}

std::ostream& operator<<(std::ostream& stream, const CDateTime& date) {
  stream << std::setfill(' ') << std::setw(kYearWidth) << date.GetYear() << '-' << std::setfill('0')
         << std::setw(kTwoDigits) << date.GetMonth() << '-' << std::setw(kTwoDigits)
         << date.GetDay() << ',' << date.GetTime();
  return stream;
}

std::istream& operator>>(std::istream& stream, CDateTime& date) {
  char separator = 0;
  int field = 0;
  if (stream >> field) date.SetYear(field);
  stream.get(separator);
  if (stream >> field) date.SetMonth(field);
  stream.get(separator);
  if (stream >> field) date.SetDay(field);
  stream.get(separator);
  CTimeOfDay time = date.GetTime();
  stream >> time;
  date.SetHour(time.GetHours());
  date.SetMinute(time.GetMinutes());
  date.SetSecond(time.GetSeconds());
  date.SetMillisecond(time.GetMilliseconds());
  return stream;
}

}  // namespace sonvik
