// The exported members of TimeStamp. They live outside the namespace with the class itself.
#include "sonvik/time_stamp.h"

#include "runtime/platform/allocation.h"
#include "runtime/time/time_stamp_imp.h"

TimeStamp::TimeStamp() = default;

TimeStamp::TimeStamp(const TimeStamp& /*other*/) {}

TimeStamp& TimeStamp::operator=(const TimeStamp& /*other*/) {
  return *this;
}

TimeStamp::~TimeStamp() = default;

TimeStamp* TimeStamp::Create(int year, int month, int day, int hour, int minute, int second,
                             int tenths) {
  return sonvik::NewOrNull<sonvik::TimeStampImp>(year, month, day, hour, minute, second, tenths);
}

void TimeStamp::Destroy(TimeStamp*& stamp) {
  if (stamp == nullptr) return;
  delete stamp;
  stamp = nullptr;
}
