#include "runtime/time/tenths.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sonvik {

namespace {

constexpr int kTenthsPerSecond = 10;
constexpr int kMillisecondsPerTenth = 100;

}  // namespace

CTimeOfDay TimeOfDayFromTenths(int hours, int minutes, int seconds, int tenths) {
  // Truncating division splits the tenths into whole seconds and a remainder of the same sign, so
  // the carries come out as they would from tenths x 100 milliseconds.
  const int64_t wholeSeconds = static_cast<int64_t>(seconds) + tenths / kTenthsPerSecond;
  const int64_t clamped = std::clamp<int64_t>(wholeSeconds, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
  return CTimeOfDay(hours, minutes, static_cast<int>(clamped),
                    (tenths % kTenthsPerSecond) * kMillisecondsPerTenth);
}

int MillisecondsToTenths(int milliseconds) {
  return milliseconds / kMillisecondsPerTenth;
}

}  // namespace sonvik
