#include "runtime/time/tenths.h"

#include <cstdint>

namespace sonvik {

namespace {

constexpr int64_t kMillisecondsPerTenth = 100;

}  // namespace

DaysAndTime TimeFromTenths(int hours, int minutes, int seconds, int tenths) {
  return CTimeOfDay::CarriedDays(hours, minutes, seconds,
                                 static_cast<int64_t>(tenths) * kMillisecondsPerTenth);
}

int MillisecondsToTenths(int milliseconds) {
  return static_cast<int>(milliseconds / kMillisecondsPerTenth);
}

}  // namespace sonvik
