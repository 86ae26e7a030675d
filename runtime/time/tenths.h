#pragma once

#include "runtime/time/time_of_day.h"

namespace sonvik {

/// The whole days and the time of day of hours, minutes, seconds and tenths x 100 milliseconds,
/// carried as CTimeOfDay carries, for a time given in tenths of a second as the exported TimeStamp
/// exchanges it. The product and the carries are taken in 64 bits, so any fields are exact.
DaysAndTime TimeFromTenths(int hours, int minutes, int seconds, int tenths);

/// The tenths of a second in `milliseconds`, truncated toward zero (999 ms gives 9).
int MillisecondsToTenths(int milliseconds);

}  // namespace sonvik
