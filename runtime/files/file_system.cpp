#include "runtime/files/file_system.h"

#include <unistd.h>

#include <climits>
#include <fstream>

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
  // A directory opens as a stream here but is no file to read.
  if (IsDirectoryPath(path)) return false;
  std::ifstream stream(path);
  return stream.is_open();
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
