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

/// `value` truncated toward zero; NaN gives 0 and values beyond the range give its ends.
inline int64_t TruncateToInt64(double value) {
  constexpr double kLimit = 9223372036854775807.0;  // 2^63, the first double beyond the range
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace sonvik
