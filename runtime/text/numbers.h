#pragma once

#include <cstdint>
#include <string>

namespace sonvik {

// Pure functions; any thread may call them.

/// False only when |a - b| > epsilon; true otherwise, so also when a or b is not a number.
bool IsApproxEqual(double a, double b, double epsilon);

/// x + 0.5 truncated toward zero: 2.5 gives 3, -1.5 gives -1, -1.7 gives -1.
int64_t RoundHalfUp(double x);

/// The decimal digits of `value`: no sign, blank or leading zero.
std::string NumberToString(unsigned long value);

}  // namespace sonvik
