/*
 * Reads the date and the tick count through a replaceable pair of functions. g_clock points to the
 * system pair at first, and each read loads the pointer anew, so a replacement takes effect from
 * the next call.
 */
#include "runtime/platform/clock.h"

#include <atomic>
#include <ctime>

namespace sonvik {

namespace {

constexpr long kNanosecondsPerMillisecond = 1000000;
constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int kTmYearBase = 1900;

CalendarTime SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return ToCalendarTime(local, static_cast<int>(now.tv_nsec / kNanosecondsPerMillisecond));
}

uint32_t SystemTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t milliseconds = static_cast<int64_t>(now.tv_sec) * kMillisecondsPerSecond +
                               now.tv_nsec / kNanosecondsPerMillisecond;
  // Keeps the low 32 bits, so the count returns to 0 after about 49.7 days. Unsigned subtraction
  // of two counts still gives the right interval across one wrap.
  return static_cast<uint32_t>(milliseconds);
}

constexpr ClockSeam kSystemClock{&SystemLocalTime, &SystemTickCount};

std::atomic<const ClockSeam*> g_clock{&kSystemClock};

}  // namespace

CalendarTime ToCalendarTime(const std::tm& time, int millisecond) {
  CalendarTime result;
  // std::tm counts years from 1900 and months from 0: 105 and 0 become 2005 and 1.
  result.year = time.tm_year + kTmYearBase;
  result.month = time.tm_mon + 1;
  result.day = time.tm_mday;
  result.hour = time.tm_hour;
  result.minute = time.tm_min;
  result.second = time.tm_sec;
  result.millisecond = millisecond;
  return result;
}

CalendarTime ReadLocalTime() {
  return g_clock.load(std::memory_order_acquire)->readLocalTime();
}

uint32_t GetTickCount() {
  return g_clock.load(std::memory_order_acquire)->getTickCount();
}

void SetClockForTesting(const ClockSeam* seam) {
  g_clock.store(seam != nullptr ? seam : &kSystemClock, std::memory_order_release);
}

}  // namespace sonvik
