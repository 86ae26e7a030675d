#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "runtime/streams/serializable.h"

namespace sonvik {

struct DaysAndTime;

/// Hours, minutes, seconds and milliseconds. Construction carries overflowing or negative fields
/// into the next larger unit; the hours are never wrapped at 24, so a value may also hold a
/// duration or a time beyond midnight (which CDateTime folds into whole days).
///
/// A plain value: copy it freely, use one object from one thread at a time.
class CTimeOfDay : public CSerializable {
 public:
  /// 0 h 0 min 0 s 0 ms.
  CTimeOfDay() = default;
  /// Carries from the milliseconds up: (0, 0, 0, -1) holds -1 h 59 min 59 s 999 ms, and
  /// (1, 59, 59, 1500) holds 2 h 0 min 0 s 500 ms. Fields that carry the hours beyond 32 bits are
  /// held at the end of the range, the last or the first value that carried fields hold:
  /// INT32_MAX h 59 min 59 s 999 ms, or INT32_MIN h 0 min 0 s 0 ms.
  CTimeOfDay(int hours, int minutes, int seconds, int milliseconds);
  /// The constructor's carries on fields of 64 bits (each of magnitude below 2^62), carried on
  /// into whole days, with no end: (INT32_MAX, 60, 0, 0), 2^31 hours, is 89478485 days and 8 h.
  static DaysAndTime CarriedDays(int64_t hours, int64_t minutes, int64_t seconds,
                                 int64_t milliseconds);
  CTimeOfDay(const CTimeOfDay&) = default;
  CTimeOfDay& operator=(const CTimeOfDay&) = default;
  ~CTimeOfDay() override = default;

  int GetHours() const { return hours_; }
  int GetMinutes() const { return minutes_; }
  int GetSeconds() const { return seconds_; }
  int GetMilliseconds() const { return milliseconds_; }

  // Store one field unchanged: no carrying, no range check.
  void SetHour(int hours) { hours_ = hours; }
  void SetMinute(int minutes) { minutes_ = minutes; }
  void SetSecond(int seconds) { seconds_ = seconds; }
  void SetMillisecond(int milliseconds) { milliseconds_ = milliseconds; }

  /// ((hours x 60 + minutes) x 60 + seconds) x 1000 + milliseconds, as 32 bits (a value beyond
  /// about 596 hours does not fit and wraps; the comparisons do not rely on it).
  int32_t ToMilliseconds() const;
  /// The same in seconds, exact for every field value.
  double ToSeconds() const;

  /// Adds `delta` seconds, rounding to the nearest millisecond (half away from zero). The sum is
  /// spread over the fields by truncating division, so for a negative sum every field comes out
  /// zero or negative: setting -0.25 s gives 0 h 0 min 0 s -250 ms. A sum beyond what the fields
  /// hold stops at the end of the range, the last or the first millisecond so spread:
  /// INT32_MAX h 59 min 59 s 999 ms, or INT32_MIN h -59 min -59 s -999 ms. So a value within the
  /// range never moves against the sign of `delta`, and one held at an end stays there. (A
  /// CDateTime takes the whole days out first, with SplitDaysAfterAdding, and never meets the end.)
  void AddSeconds(double delta);
  /// AddSeconds of `delta` x 0.001.
  void AddMilliseconds(int delta);
  /// Clears the fields, then AddSeconds(`total`).
  void SetSeconds(double total);
  /// Clears the fields, then AddMilliseconds(`total`).
  void SetMilliseconds(int total);
  /// The current local wall-clock time, from one reading of the clock.
  void SetNow();

  /// The whole days of the time (negative for a negative time) and the time of day left.
  DaysAndTime SplitDays() const;
  /// SplitDays of the time that AddSeconds(`delta`) makes, rounded as it rounds, but exact however
  /// far beyond the hours of the fields the sum lies (whole seconds beyond 64 bits are held at
  /// the end of 64 bits).
  DaysAndTime SplitDaysAfterAdding(double delta) const;

  /// "%02d:%02d:%02d" of hours, minutes and seconds (no milliseconds), as 05:07:09.
  std::string ToString() const;
  /// "%02d%02d%02d", as 050709.
  std::string ToCompactString() const;
  /// Reads "%d:%d:%d" into hours, minutes and seconds and sets the milliseconds to 0; fields the
  /// text does not supply keep their values. No carrying.
  void Parse(const std::string& text);

  /// UInt32 (minutes x 60 + seconds) x 1000 + milliseconds, then Int32 hours.
  void Serialize(CBinaryWriter& writer) const override;
  /// Reads the form that Serialize writes, without carrying or range checks. Fields whose read
  /// failed keep their values.
  void Deserialize(CBinaryReader& reader) override;

  /// Both compare the whole value in milliseconds.
  bool operator==(const CTimeOfDay& other) const;
  bool operator<(const CTimeOfDay& other) const;

 private:
  /// The constructor's carries and ends, on fields of 64 bits (each of magnitude below 2^62).
  static CTimeOfDay Carried(int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds);
  /// The value in milliseconds, wide enough for any fields.
  int64_t TotalMilliseconds() const;
  /// Sets the fields from milliseconds by truncating division, each with the sign of `total`.
  void SpreadMilliseconds(int64_t total);

  int32_t hours_ = 0;
  int32_t minutes_ = 0;
  int32_t seconds_ = 0;
  int32_t milliseconds_ = 0;
};

/// A time as whole days and the time of day left, in [0, 24 h): how a CDateTime takes a time
/// whose days may lie beyond the hours that a CTimeOfDay holds.
struct DaysAndTime {
  int64_t days = 0;
  CTimeOfDay time;

  bool operator==(const DaysAndTime& other) const = default;
};

inline bool operator!=(const CTimeOfDay& a, const CTimeOfDay& b) {
  return !(a == b);
}
inline bool operator>(const CTimeOfDay& a, const CTimeOfDay& b) {
  return b < a;
}
inline bool operator<=(const CTimeOfDay& a, const CTimeOfDay& b) {
  return !(a > b);
}
inline bool operator>=(const CTimeOfDay& a, const CTimeOfDay& b) {
  return !(a < b);
}

/// Writes [-]HH:MM:SS.mmm| of the fields' absolute values, as 01:02:03.004| or -01:59:59.999|.
/// Leaves the stream in decimal with the fill character '0'.
std::ostream& operator<<(std::ostream& stream, const CTimeOfDay& time);
/// Reads hours, any character, minutes, any character, seconds, any character, milliseconds and
/// one more character. No carrying; fields not read keep their values.
std::istream& operator>>(std::istream& stream, CTimeOfDay& time);

}  // namespace sonvik
