#pragma once

#include "runtime/time/date_time.h"

namespace sonvik {

/// The creation and last-write times of a file, in UTC, as GetFileTimes fills them. Both start
/// at 0001-01-01 00:00:00.000.
class CFileTimes {
 public:
  CFileTimes() = default;
  CFileTimes(const CFileTimes&) = default;
  CFileTimes& operator=(const CFileTimes&) = default;
  virtual ~CFileTimes() = default;

  CDateTime GetCreationTime() const { return creationTime_; }
  CDateTime GetLastWriteTime() const { return lastWriteTime_; }
  void SetCreationTime(CDateTime time) { creationTime_ = time; }
  void SetLastWriteTime(CDateTime time) { lastWriteTime_ = time; }

 private:
  CDateTime creationTime_;
  CDateTime lastWriteTime_;
};

}  // namespace sonvik
