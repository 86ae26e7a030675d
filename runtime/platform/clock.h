#pragma once

#include <cstdint>
#include <ctime>

namespace sonvik {

/// A broken-down calendar time: year as written (2005), month 1-12, day 1-31, hour 0-23,
/// minute 0-59, second 0-60, millisecond 0-999.
struct CalendarTime {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

/// `time`, broken down as localtime_r or gmtime_r give it, with `millisecond` added.
CalendarTime ToCalendarTime(const std::tm& time, int millisecond);

/// The current local date and time, all fields taken from one reading of the clock, so the date
/// and the time of day always belong together. Any thread may call it.
CalendarTime ReadLocalTime();

/// Milliseconds since an arbitrary start, wrapping at 2^32; never goes backwards between wraps.
uint32_t GetTickCount();

/// The clocks behind ReadLocalTime and GetTickCount. A test installs its own to fix the time.
struct ClockSeam {
  CalendarTime (*readLocalTime)();
  uint32_t (*getTickCount)();
};

/// Replaces the clocks with `seam` (not copied: it must outlive its use); null restores the
/// system clocks. Meant for tests; safe to call while other threads read the clock.
void SetClockForTesting(const ClockSeam* seam);

}  // namespace sonvik
