#pragma once

#include "runtime/time/time_of_day.h"

namespace sonvik {

/// CTimeOfDay(hours, minutes, seconds, tenths x 100), with its carries, for a time given in
/// tenths of a second as the exported TimeStamp exchanges it. Whole seconds of the tenths are
/// carried before the multiplication, so no value of `tenths` overflows.
CTimeOfDay TimeOfDayFromTenths(int hours, int minutes, int seconds, int tenths);

/// The tenths of a second in `milliseconds`, truncated toward zero (999 ms gives 9).
int MillisecondsToTenths(int milliseconds);

}  // namespace sonvik
