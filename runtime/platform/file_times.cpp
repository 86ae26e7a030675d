#include "runtime/platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace sonvik {

namespace {

constexpr unsigned kNanosecondsPerMillisecond = 1000000;

bool ToUtc(const statx_timestamp& stamp, CalendarTime& out) {
  const time_t seconds = static_cast<time_t>(stamp.tv_sec);
  std::tm utc{};
  if (gmtime_r(&seconds, &utc) == nullptr) return false;
  out = ToCalendarTime(utc, static_cast<int>(stamp.tv_nsec / kNanosecondsPerMillisecond));
  return true;
}

}  // namespace

bool ReadFileTimestamps(const std::string& path, FileTimestamps& times) {
  struct statx status {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &status) != 0) return false;
  if ((status.stx_mask & STATX_MTIME) == 0) return false;
  const statx_timestamp& born =
      (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_mtime;
  FileTimestamps read;
  if (!ToUtc(born, read.creation) || !ToUtc(status.stx_mtime, read.lastWrite)) return false;
  times = read;
  return true;
}

}  // namespace sonvik
