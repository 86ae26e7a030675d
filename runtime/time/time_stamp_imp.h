#pragma once

#include "runtime/time/date_time.h"
#include "sonvik/time_stamp.h"

namespace sonvik {

/// The one implementation of the exported TimeStamp: a CDateTime, with the time below the
/// second exchanged in tenths. Not exported; hosts reach it through TimeStamp's virtual functions.
class TimeStampImp : public TimeStamp {
 public:
  /// Starts from 0001-01-01 00:00:00.000 and stores the seven values with the field setters: no
  /// validation and no carrying; the milliseconds are `tenths` x 100.
  TimeStampImp(int year, int month, int day, int hour, int minute, int second, int tenths);
  explicit TimeStampImp(const CDateTime& value) : value_(value) {}
  /// Holds CDateTime(stamp), so the date is validated and normalised.
  explicit TimeStampImp(const TimeStamp& stamp) : value_(stamp) {}
  ~TimeStampImp() override = default;

  int GetYear() const override { return value_.GetYear(); }
  int GetMonth() const override { return value_.GetMonth(); }
  int GetDay() const override { return value_.GetDay(); }
  int GetHour() const override { return value_.GetTime().GetHours(); }
  int GetMinute() const override { return value_.GetTime().GetMinutes(); }
  int GetSecond() const override { return value_.GetTime().GetSeconds(); }
  int GetTenths() const override;
  void SetDate(int year, int month, int day) override;
  void SetTime(int hour, int minute, int second, int tenths) override;

  const CDateTime& GetDateTime() const { return value_; }

 private:
  CDateTime value_;
};

}  // namespace sonvik
