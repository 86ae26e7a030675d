#pragma once

#include <cstdint>

namespace sonvik {

/// A stream time as whole seconds plus a fraction of a second.
///
/// Keeping the whole seconds apart keeps the fraction exact to the sample for streams of any
/// length. Every producer of stream times (the audio source, the resampler, the fingerprinters)
/// moves positions with Advance only, so that they all round alike.
struct CStreamPosition {
  int32_t seconds = 0;
  double fraction = 0.0;

  /// Adds `amount` seconds (of either sign) and normalises: the whole part of the new fraction
  /// moves into the seconds, and the fraction takes the sign of the seconds when they are not zero.
  void Advance(double amount) {
    const double sum = fraction + amount;
    const int32_t whole = static_cast<int32_t>(sum);
    seconds += whole;
    fraction = sum - whole;
    if (seconds > 0 && fraction < 0.0) {
      fraction += 1.0;
      seconds -= 1;
    } else if (seconds < 0 && fraction > 0.0) {
      fraction -= 1.0;
      seconds += 1;
    }
  }

  /// The position in seconds, as one number.
  double InSeconds() const { return seconds + fraction; }

  bool operator==(const CStreamPosition&) const = default;
};

}  // namespace sonvik
