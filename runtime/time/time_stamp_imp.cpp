#include "runtime/time/time_stamp_imp.h"

#include <cstdint>

#include "runtime/time/tenths.h"
#include "runtime/time/wide_arithmetic.h"

namespace sonvik {

namespace {

constexpr int64_t kMillisecondsPerTenth = 100;

}  // namespace

TimeStampImp::TimeStampImp(int year, int month, int day, int hour, int minute, int second,
                           int tenths) {
  value_.SetYear(year);
  value_.SetMonth(month);
  value_.SetDay(day);
  value_.SetHour(hour);
  value_.SetMinute(minute);
  value_.SetSecond(second);
  value_.SetMillisecond(NarrowToInt32(tenths * kMillisecondsPerTenth));
}

int TimeStampImp::GetTenths() const {
  return MillisecondsToTenths(value_.GetTime().GetMilliseconds());
}

void TimeStampImp::SetDate(int year, int month, int day) {
  value_ = CDateTime(year, month, day, value_.GetTime());
}

void TimeStampImp::SetTime(int hour, int minute, int second, int tenths) {
  // The date is read through the virtual getters, as a subclass would expect.
  value_ = CDateTime(GetYear(), GetMonth(), GetDay(), TimeFromTenths(hour, minute, second, tenths));
}

}  // namespace sonvik
