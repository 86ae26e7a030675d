#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "runtime/platform/clock.h"

namespace sonvik::test {

/// Replaces the process's wall clock and tick count for the life of the object. Every reading of
/// the local time gives `Now()`; a test moves it with `Set`. One instance at a time.
class ScopedFixedClock {
 public:
  explicit ScopedFixedClock(const CalendarTime& now) {
    Set(now);
    SetClockForTesting(&kSeam);
  }
  ~ScopedFixedClock() { SetClockForTesting(nullptr); }
  ScopedFixedClock(const ScopedFixedClock&) = delete;
  ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

  static void Set(const CalendarTime& now) {
    std::lock_guard<std::mutex> guard(Mutex());
    Stored() = now;
  }
  static void SetTickCount(uint32_t ticks) { Ticks().store(ticks); }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static CalendarTime& Stored() {
    static CalendarTime now;
    return now;
  }
  static std::atomic<uint32_t>& Ticks() {
    static std::atomic<uint32_t> ticks{0};
    return ticks;
  }
  static CalendarTime Read() {
    std::lock_guard<std::mutex> guard(Mutex());
    return Stored();
  }
  static uint32_t ReadTicks() { return Ticks().load(); }

  static constexpr ClockSeam kSeam{&ScopedFixedClock::Read, &ScopedFixedClock::ReadTicks};
};

/// 7 March 2005 at the given time of day.
inline CalendarTime March7th2005(int hour, int minute, int second, int millisecond = 0) {
  return CalendarTime{2005, 3, 7, hour, minute, second, millisecond};
}

}  // namespace sonvik::test
