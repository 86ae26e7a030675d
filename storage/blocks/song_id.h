#pragma once

#include <cstdint>
#include <string>

namespace sonvik {

/// The 64-bit number that names a song in the song fingerprint database, kept as two 32-bit
/// halves: its value is high x 2^32 + low. A plain value, copied freely; one object is used by one
/// thread at a time.
struct CSongID {
  /// Results of FromString.
  static constexpr int32_t kTextTaken = 0;
  static constexpr int32_t kTextRefused = -1;

  /// Sets both halves; the low half comes first.
  void Set(uint32_t lowHalf, uint32_t highHalf) {
    low = lowHalf;
    high = highHalf;
  }

  /// The decimal digits of the value: no sign, no leading zero, "0" for 0.
  std::string ToString() const;

  /// Takes a text of the digits 0 to 9 only (leading zeros allowed) whose value fits in 64 bits,
  /// stores the value and returns kTextTaken. Returns kTextRefused, with the id unchanged, for
  /// anything else: an empty text, a blank, a sign or any other character anywhere, or a value
  /// above 18446744073709551615, which would otherwise wrap onto another song.
  int32_t FromString(const std::string& decimal);

  uint32_t high = 0;  ///< the upper 32 bits
  uint32_t low = 0;   ///< the lower 32 bits
};

/// The song id of a match that names no song: both halves all ones.
inline constexpr CSongID kDefaultSongID{0xFFFFFFFFu, 0xFFFFFFFFu};

}  // namespace sonvik
