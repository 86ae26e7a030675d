#include "runtime/files/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "runtime/platform/directory_scan.h"
#include "runtime/platform/file_times.h"

namespace sonvik {

namespace {

CDateTime ToDateTime(const CalendarTime& time) {
  return CDateTime(time.year, time.month, time.day,
                   CTimeOfDay(time.hour, time.minute, time.second, time.millisecond));
}

}  // namespace

bool FileExists(const std::string& path) {
  // The kind and the caller's read permission answer it, without opening anything: an open waits
  // on a FIFO, may act on a device, and breaks another process's lease on a file (or, told not to
  // wait, is refused).
  return IsRegularFilePath(path) && faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

bool DirectoryExists(const std::string& path) {
  return CanEnterDirectory(path);
}

bool GetWorkingDirectory(std::string& directory) {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr || buffer[0] == '\0') {
    directory.clear();
    return false;
  }
  directory = buffer;
  return true;
}

bool SetWorkingDirectory(const std::string& path) {
  return chdir(path.c_str()) == 0;
}

int GetFileTimes(const std::string& path, CFileTimes& times) {
  if (!FileExists(path)) return kFileTimesUnavailable;
  FileTimestamps read;
  if (!ReadFileTimestamps(path, read)) return kFileTimesUnavailable;
  times.SetCreationTime(ToDateTime(read.creation));
  times.SetLastWriteTime(ToDateTime(read.lastWrite));
  return kFileTimesRead;
}

}  // namespace sonvik
