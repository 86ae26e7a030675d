#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace sonvik {

// Dates and times may arrive from a peer or a file with any field values. Their arithmetic is
// done in 64 bits and only the stored results are narrowed, so that sums and products never
// overflow and comparisons stay right.

/// The low 32 bits of `value`, as two's complement.
inline int32_t NarrowToInt32(int64_t value) {
  return static_cast<int32_t>(value);
}

/// `amount` as quotient x unit + remainder, the remainder in [0, unit): a division rounding toward
/// minus infinity, formed without the product, so that it holds for every `amount`.
struct FloorQuotient {
  int64_t quotient;
  int64_t remainder;
};

/// The floor division of `amount` by a positive `unit`.
inline FloorQuotient FloorDivide(int64_t amount, int64_t unit) {
  const int64_t quotient = amount / unit;
  const int64_t remainder = amount % unit;
  if (remainder < 0) return {quotient - 1, unit + remainder};
  return {quotient, remainder};
}

/// `value` truncated toward zero; NaN gives 0 and values beyond the range give its ends.
inline int64_t TruncateToInt64(double value) {
  constexpr double kLimit = 9223372036854775807.0;  // 2^63, the first double beyond the range
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace sonvik
