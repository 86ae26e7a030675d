#include "runtime/log/flight_recorder.h"

#include <algorithm>
#include <fstream>

#include "runtime/files/path.h"
#include "runtime/time/date_time.h"

namespace sonvik {

namespace {

constexpr int kSmallestRing = 1;
constexpr const char kDumpFilePrefix[] = "FlightRecording_";
constexpr const char kDumpFileSuffix[] = ".log";

}  // namespace

CFlightRecorder::CFlightRecorder(const std::string& directory, int size, const std::string& id)
    // A configuration can ask for a ring of no bytes; one byte keeps the arithmetic defined.
    : ring_(static_cast<size_t>(std::max(size, kSmallestRing)), '\0'),
      directory_(directory),
      id_(id) {}

void CFlightRecorder::Put(char c) {
  ring_[position_] = c;
  position_ = static_cast<uint32_t>((position_ + 1) % ring_.size());
}

void CFlightRecorder::Record(const std::string& line) {
  for (char c : line) Put(c);
  Put('\n');
}

bool CFlightRecorder::Dump(std::string& path) {
  const std::string name =
      kDumpFilePrefix + id_ + "_" + CDateTime::Now().DateToString() + kDumpFileSuffix;
  path = JoinPath(directory_, name);
  lastDumpPath_ = path;
  std::ofstream file(path, std::ios::out | std::ios::app);
  const size_t length = ring_.size();
  for (size_t i = 0; i < length; ++i) {
    // Zero bytes are the part of the ring never written since it was last cleared.
    const char c = ring_[(position_ + i) % length];
    if (c != '\0') file.put(c);
  }
  Clear();
  // Closing flushes; a failure there loses the lines as surely as a failed write.
  file.close();
  return file.fail();
}

void CFlightRecorder::Clear() {
  position_ = 0;
  std::fill(ring_.begin(), ring_.end(), '\0');
}

}  // namespace sonvik
