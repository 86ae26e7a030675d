#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/log/flight_recorder_base.h"

namespace sonvik {

/// Keeps the most recent log lines of every level in a fixed ring of bytes and appends them, oldest
/// first, to a dump file of the day when asked. Lines that the ring has overwritten are lost
/// without notice, and the oldest line left in it may be cut at its beginning.
///
/// Holds no lock: the logging core calls it under the logging lock; an owner that calls Record or
/// Dump directly must hold that lock too (CLoggingLockGuard).
class CFlightRecorder : public CFlightRecorderBase {
 public:
  /// A ring of `size` zero bytes; a size below 1 counts as 1. Dump files go to `directory` and
  /// carry `id` in their names.
  CFlightRecorder(const std::string& directory, int size, const std::string& id);
  ~CFlightRecorder() override = default;

  /// Appends `line` and a newline to the ring.
  void Record(const std::string& line) override;
  /// Appends what the ring holds to FlightRecording_<id>_<YYYY-MM-DD>.log in the directory (the
  /// local date of today), sets `path` to that file's path and clears the ring, whether or not
  /// the file could be written. Returns true when opening, writing or closing the file failed.
  bool Dump(std::string& path) override;
  /// Zeroes the ring and moves the position to its start.
  void Clear();

  uint32_t GetPosition() const { return position_; }
  const std::vector<char>& GetRing() const { return ring_; }
  /// Path of the most recent dump file; empty before the first dump.
  const std::string& GetLastDumpPath() const { return lastDumpPath_; }

 private:
  void Put(char c);

  uint32_t position_ = 0;
  std::vector<char> ring_;
  std::string directory_;
  std::string lastDumpPath_;
  std::string id_;
};

}  // namespace sonvik
