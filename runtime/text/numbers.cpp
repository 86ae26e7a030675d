#include "runtime/text/numbers.h"

#include <cmath>
#include <sstream>

namespace sonvik {

bool IsApproxEqual(double a, double b, double epsilon) {
  // Written as "not greater" so that a NaN on either side compares as equal.
  return !(std::fabs(a - b) > epsilon);
}

int64_t RoundHalfUp(double x) {
  return static_cast<int64_t>(x + 0.5);
}

std::string NumberToString(unsigned long value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace sonvik
