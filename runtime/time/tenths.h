#pragma once

#include "runtime/time/time_of_day.h"

namespace sonvik {

/// CTimeOfDay(hours, minutes, seconds, tenths x 100), with its carries, for a time given in
/// tenths of a second as the exported TimeStamp exchanges it. The product and the carries are
/// taken in 64 bits, so no value of `tenths` or `seconds` overflows.
CTimeOfDay TimeOfDayFromTenths(int hours, int minutes, int seconds, int tenths);

/// The tenths of a second in `milliseconds`, truncated toward zero (999 ms gives 9).
int MillisecondsToTenths(int milliseconds);

}  // namespace sonvik
