/*
 * Converts a song id between its two 32-bit halves and decimal text.
 */
#include "storage/blocks/song_id.h"

#include <algorithm>
#include <limits>

namespace sonvik {
namespace {

constexpr uint64_t kDecimalBase = 10;
constexpr uint64_t kLargestId = std::numeric_limits<uint64_t>::max();
constexpr int kHalfBits = 32;

}  // namespace

std::string CSongID::ToString() const {
  uint64_t value = (static_cast<uint64_t>(high) << kHalfBits) | low;
  std::string digits;
  // Digits come out lowest first, hence the reversal below; the body runs once even for 0, which
  // gives "0".
  do {
    digits.push_back(static_cast<char>('0' + value % kDecimalBase));
    value /= kDecimalBase;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

int32_t CSongID::FromString(const std::string& decimal) {
  if (decimal.empty()) return kTextRefused;
  uint64_t value = 0;
  for (const char c : decimal) {
    if (c < '0' || c > '9') return kTextRefused;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because a wrapped result could look like a valid id: after
    // 1844674407370955161 a 5 still passes and a 6 is refused.
    if (value > (kLargestId - digit) / kDecimalBase) return kTextRefused;
    value = value * kDecimalBase + digit;
  }
  high = static_cast<uint32_t>(value >> kHalfBits);
  low = static_cast<uint32_t>(value);
  return kTextTaken;
}

}  // namespace sonvik
