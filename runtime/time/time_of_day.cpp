#include "runtime/time/time_of_day.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <istream>
#include <limits>
#include <ostream>

#include "runtime/platform/clock.h"
#include "runtime/streams/binary_reader.h"
#include "runtime/streams/binary_writer.h"
#include "runtime/text/bounded_printf.h"
#include "runtime/time/wide_arithmetic.h"

namespace sonvik {

namespace {

constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kMinutesPerHour = 60;
constexpr double kSecondsPerMillisecond = 0.001;
constexpr size_t kTextSize = 100;

// Width of each field in the stream form.
constexpr int kTwoDigits = 2;
constexpr int kThreeDigits = 3;

constexpr int64_t kHoursPerDay = 24;
constexpr int64_t kSecondsPerDay = kHoursPerDay * kMinutesPerHour * kSecondsPerMinute;
constexpr int64_t kMillisecondsPerDay = kSecondsPerDay * kMillisecondsPerSecond;
constexpr int64_t kMillisecondsPerHour =
    kMinutesPerHour * kSecondsPerMinute * kMillisecondsPerSecond;
constexpr int64_t kHourLessAMillisecond = kMillisecondsPerHour - 1;
constexpr int32_t kMaxHours = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinHours = std::numeric_limits<int32_t>::min();

// The ends of the range, in milliseconds. The constructor keeps minutes, seconds and milliseconds
// in [0, unit), so its first value is INT32_MIN h exactly; AddSeconds spreads a negative total over
// fields that are all zero or negative, so its first value lies an hour less a millisecond lower.
// The last value is INT32_MAX h 59 min 59 s 999 ms for both.
constexpr int64_t kLastMillisecond = kMaxHours * kMillisecondsPerHour + kHourLessAMillisecond;
constexpr int64_t kFirstCarriedMillisecond = kMinHours * kMillisecondsPerHour;
constexpr int64_t kFirstSpreadMillisecond =
    kMinHours * kMillisecondsPerHour - kHourLessAMillisecond;

int64_t Magnitude(int32_t value) {
  return std::llabs(static_cast<int64_t>(value));
}

// Fields carried from the milliseconds up, each below its unit never negative; the hours without
// any bound.
struct CarriedFields {
  int64_t hours;
  int64_t minutes;
  int64_t seconds;
  int64_t milliseconds;
};

CarriedFields CarryUp(int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds) {
  const FloorQuotient ms = FloorDivide(milliseconds, kMillisecondsPerSecond);
  const FloorQuotient s = FloorDivide(seconds + ms.quotient, kSecondsPerMinute);
  const FloorQuotient m = FloorDivide(minutes + s.quotient, kMinutesPerHour);
  return {hours + m.quotient, m.remainder, s.remainder, ms.remainder};
}

// A sum of seconds as AddSeconds takes it apart: whole seconds truncated toward zero and the rest
// in milliseconds, rounded half away from zero, in [-1000, 1000].
struct RoundedSeconds {
  int64_t whole;
  int64_t milliseconds;
};

RoundedSeconds RoundToMilliseconds(double total) {
  const int64_t whole = TruncateToInt64(total);
  // A sum held at an end of 64 bits has no fraction left that means anything.
  if (whole == std::numeric_limits<int64_t>::max() ||
      whole == std::numeric_limits<int64_t>::min()) {
    return {whole, 0};
  }
  const double fraction = (total - static_cast<double>(whole)) * kMillisecondsPerSecond;
  const int64_t rounded = total < 0.0 ? TruncateToInt64(std::ceil(fraction - 0.5))
                                      : TruncateToInt64(std::floor(fraction + 0.5));
  return {whole, rounded};
}

}  // namespace

CTimeOfDay::CTimeOfDay(int hours, int minutes, int seconds, int milliseconds)
    : CTimeOfDay(Carried(hours, minutes, seconds, milliseconds)) {}

CTimeOfDay CTimeOfDay::Carried(int64_t hours, int64_t minutes, int64_t seconds,
                               int64_t milliseconds) {
  const CarriedFields carried = CarryUp(hours, minutes, seconds, milliseconds);
  CTimeOfDay time;
  if (carried.hours > kMaxHours) {
    time.SpreadMilliseconds(kLastMillisecond);
  } else if (carried.hours < kMinHours) {
    time.SpreadMilliseconds(kFirstCarriedMillisecond);
  } else {
    time.hours_ = static_cast<int32_t>(carried.hours);
    time.minutes_ = static_cast<int32_t>(carried.minutes);
    time.seconds_ = static_cast<int32_t>(carried.seconds);
    time.milliseconds_ = static_cast<int32_t>(carried.milliseconds);
  }
  return time;
}

DaysAndTime CTimeOfDay::CarriedDays(int64_t hours, int64_t minutes, int64_t seconds,
                                    int64_t milliseconds) {
  const CarriedFields carried = CarryUp(hours, minutes, seconds, milliseconds);
  const FloorQuotient days = FloorDivide(carried.hours, kHoursPerDay);
  DaysAndTime split;
  split.days = days.quotient;
  split.time.hours_ = static_cast<int32_t>(days.remainder);
  split.time.minutes_ = static_cast<int32_t>(carried.minutes);
  split.time.seconds_ = static_cast<int32_t>(carried.seconds);
  split.time.milliseconds_ = static_cast<int32_t>(carried.milliseconds);
  return split;
}

void CTimeOfDay::SpreadMilliseconds(int64_t total) {
  const int64_t whole = total / kMillisecondsPerSecond;
  const int64_t minutes = whole / kSecondsPerMinute;
  milliseconds_ = static_cast<int32_t>(total % kMillisecondsPerSecond);
  seconds_ = static_cast<int32_t>(whole % kSecondsPerMinute);
  minutes_ = static_cast<int32_t>(minutes % kMinutesPerHour);
  hours_ = static_cast<int32_t>(minutes / kMinutesPerHour);
}

int64_t CTimeOfDay::TotalMilliseconds() const {
  const int64_t wholeSeconds =
      (static_cast<int64_t>(hours_) * kMinutesPerHour + minutes_) * kSecondsPerMinute + seconds_;
  return wholeSeconds * kMillisecondsPerSecond + milliseconds_;
}

int32_t CTimeOfDay::ToMilliseconds() const {
  return NarrowToInt32(TotalMilliseconds());
}

double CTimeOfDay::ToSeconds() const {
  const int64_t wholeSeconds =
      (static_cast<int64_t>(hours_) * kMinutesPerHour + minutes_) * kSecondsPerMinute + seconds_;
  return static_cast<double>(wholeSeconds) + milliseconds_ * kSecondsPerMillisecond;
}

void CTimeOfDay::AddSeconds(double delta) {
  const RoundedSeconds sum = RoundToMilliseconds(ToSeconds() + delta);
  int64_t milliseconds = 0;
  if (sum.whole > kLastMillisecond / kMillisecondsPerSecond) {
    milliseconds = kLastMillisecond;
  } else if (sum.whole < kFirstSpreadMillisecond / kMillisecondsPerSecond) {
    milliseconds = kFirstSpreadMillisecond;
  } else {
    // Rounding may reach the next whole second (0.9996 s is 1000 ms), which lies beyond the range
    // when the whole seconds are its last.
    milliseconds = std::clamp(sum.whole * kMillisecondsPerSecond + sum.milliseconds,
                              kFirstSpreadMillisecond, kLastMillisecond);
  }
  SpreadMilliseconds(milliseconds);
}

DaysAndTime CTimeOfDay::SplitDays() const {
  const FloorQuotient days = FloorDivide(TotalMilliseconds(), kMillisecondsPerDay);
  DaysAndTime split;
  split.days = days.quotient;
  split.time.SpreadMilliseconds(days.remainder);
  return split;
}

DaysAndTime CTimeOfDay::SplitDaysAfterAdding(double delta) const {
  const RoundedSeconds sum = RoundToMilliseconds(ToSeconds() + delta);
  // Whole days first, so that no product of the seconds by 1000 is formed.
  const FloorQuotient days = FloorDivide(sum.whole, kSecondsPerDay);
  const FloorQuotient rest =
      FloorDivide(days.remainder * kMillisecondsPerSecond + sum.milliseconds, kMillisecondsPerDay);
  DaysAndTime split;
  split.days = days.quotient + rest.quotient;
  split.time.SpreadMilliseconds(rest.remainder);
  return split;
}

void CTimeOfDay::AddMilliseconds(int delta) {
  AddSeconds(delta * kSecondsPerMillisecond);
}

void CTimeOfDay::SetSeconds(double total) {
  *this = CTimeOfDay();
  AddSeconds(total);
}

void CTimeOfDay::SetMilliseconds(int total) {
  *this = CTimeOfDay();
  AddMilliseconds(total);
}

void CTimeOfDay::SetNow() {
  const CalendarTime now = ReadLocalTime();
  hours_ = now.hour;
  minutes_ = now.minute;
  seconds_ = now.second;
  milliseconds_ = now.millisecond;
}

std::string CTimeOfDay::ToString() const {
  char text[kTextSize];
  BoundedPrintf(text, sizeof text, "%02d:%02d:%02d", hours_, minutes_, seconds_);
  return text;
}

std::string CTimeOfDay::ToCompactString() const {
  char text[kTextSize];
  BoundedPrintf(text, sizeof text, "%02d%02d%02d", hours_, minutes_, seconds_);
  return text;
}

void CTimeOfDay::Parse(const std::string& text) {
  // How many fields matched does not matter: the others keep their values.
  (void)std::sscanf(text.c_str(), "%d:%d:%d", &hours_, &minutes_, &seconds_);
  milliseconds_ = 0;
}

void CTimeOfDay::Serialize(CBinaryWriter& writer) const {
  const int64_t belowHour =
      (static_cast<int64_t>(minutes_) * kSecondsPerMinute + seconds_) * kMillisecondsPerSecond +
      milliseconds_;
  writer.WriteUInt32(static_cast<uint32_t>(belowHour));
  writer.WriteInt32(hours_);
}

void CTimeOfDay::Deserialize(CBinaryReader& reader) {
  uint32_t belowHour = 0;
  reader.ReadUInt32(belowHour);
  if (!reader.IsOk()) return;
  // The word is taken as signed, as it was written from signed fields.
  const int32_t value = static_cast<int32_t>(belowHour);
  milliseconds_ = value % static_cast<int32_t>(kMillisecondsPerSecond);
  seconds_ = (value / static_cast<int32_t>(kMillisecondsPerSecond)) %
             static_cast<int32_t>(kSecondsPerMinute);
  minutes_ = (value / static_cast<int32_t>(kMillisecondsPerSecond)) /
             static_cast<int32_t>(kSecondsPerMinute);
  int32_t hours = hours_;
  reader.ReadInt32(hours);
  if (reader.IsOk()) hours_ = hours;
}

bool CTimeOfDay::operator==(const CTimeOfDay& other) const {
  return TotalMilliseconds() == other.TotalMilliseconds();
}

bool CTimeOfDay::operator<(const CTimeOfDay& other) const {
  return TotalMilliseconds() < other.TotalMilliseconds();
}

std::ostream& operator<<(std::ostream& stream, const CTimeOfDay& time) {
  stream << std::dec;
  if (time.ToSeconds() < 0.0) stream << '-';
  stream << std::setfill('0') << std::setw(kTwoDigits) << Magnitude(time.GetHours()) << ':'
         << std::setw(kTwoDigits) << Magnitude(time.GetMinutes()) << ':' << std::setw(kTwoDigits)
         << Magnitude(time.GetSeconds()) << '.' << std::setw(kThreeDigits)
         << Magnitude(time.GetMilliseconds()) << '|';
  return stream;
}

std::istream& operator>>(std::istream& stream, CTimeOfDay& time) {
  // Each field is stored only once it was read, so a failed read leaves the rest as they were.
  char separator = 0;
  int field = 0;
  if (stream >> std::setw(kTwoDigits) >> field) time.SetHour(field);
  stream.get(separator);
  if (stream >> std::setw(kTwoDigits) >> field) time.SetMinute(field);
  stream.get(separator);
  if (stream >> std::setw(kTwoDigits) >> field) time.SetSecond(field);
  stream.get(separator);
  if (stream >> std::setw(kThreeDigits) >> field) time.SetMillisecond(field);
  stream.get(separator);
  // Number reads leave the width in place; the caller's next text read must not inherit it.
  stream.width(0);
  return stream;
}

}  // namespace sonvik
