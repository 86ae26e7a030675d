#pragma once

#include <string>

#include "runtime/files/file_times.h"

namespace sonvik {

// None of these functions keeps state or logs, and none moves the process's current directory
// except SetWorkingDirectory, so any thread may call them (but SetWorkingDirectory moves it for
// every thread of the host).

/// True when `path` names a regular file (through links) that the caller may read; a directory,
/// FIFO, socket or device is no file. Opens nothing, so it never waits, whatever the path names,
/// and leaves another process's lease on the file alone.
bool FileExists(const std::string& path);

/// True when `path` (which may be a link) names a directory that one could change into.
bool DirectoryExists(const std::string& path);

/// Stores the process's current directory in `directory` and returns true; on failure stores
/// an empty text and returns false.
bool GetWorkingDirectory(std::string& directory);

/// Makes `path` the process's current directory; false when that failed.
bool SetWorkingDirectory(const std::string& path);

// Results of GetFileTimes.
inline constexpr int kFileTimesRead = 0;
inline constexpr int kFileTimesUnavailable = -1;

/// Fills `times` with the creation and last-write times of the file `path`, in UTC, and returns
/// kFileTimesRead; returns kFileTimesUnavailable, with `times` unchanged, when `path` names no
/// readable file. Where the file system records no creation time the last-write time stands in.
int GetFileTimes(const std::string& path, CFileTimes& times);

}  // namespace sonvik
