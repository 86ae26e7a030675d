#pragma once

#include <string>

namespace sonvik {

/// A ring of recent log lines that is written out when something noteworthy happens.
///
/// The logging core feeds every line of every level through `Record` and calls `Dump` for the
/// levels from notice upwards, both under the logging lock. An owner that calls them directly
/// must hold that lock (`CLoggingLockGuard`).
class CFlightRecorderBase {
 public:
  virtual ~CFlightRecorderBase() = default;
  /// Appends one line.
  virtual void Record(const std::string& line) = 0;
  /// Writes the recorded lines to a file and sets `path` to that file's path.
  /// Returns true when writing failed (the lines are lost either way), false on success.
  virtual bool Dump(std::string& path) = 0;
};

}  // namespace sonvik
