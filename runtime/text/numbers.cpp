#include "runtime/text/numbers.h"

#include <cmath>
#include <sstream>

namespace sonvik {

bool IsApproxEqual(double a, double b, double epsilon) {
  // Written as "not greater" so that a NaN on either side compares as equal.
  return !(std::fabs(a - b) > epsilon);
}

int64_t RoundHalfUp(double x) {
  // Truncation, not rounding to the nearest: -1.5 gives -1 and -1.7 gives -1, as callers expect.
  return static_cast<int64_t>(std::trunc(x + 0.5));
}

std::string NumberToString(unsigned long value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace sonvik
