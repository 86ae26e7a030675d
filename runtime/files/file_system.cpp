#include "runtime/files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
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
  // Only a regular file is opened at all: opening a FIFO waits for a writer, and opening a device
  // may act on it. Should the path be replaced in between, the open still does not wait, and what
  // it opened is looked at again.
  if (!IsRegularFilePath(path)) return false;
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  (void)close(descriptor);
  return regular;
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
