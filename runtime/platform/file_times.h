#pragma once

#include <string>

#include "runtime/platform/clock.h"

namespace sonvik {

/// The creation and last-write times of a file, in UTC.
struct FileTimestamps {
  CalendarTime creation;
  CalendarTime lastWrite;
};

/// Reads the times of the file `path` (through links). The creation time is the file's birth
/// time where the file system records one, and its last-write time where it does not.
/// Returns false, with `times` unchanged, when the file cannot be examined.
bool ReadFileTimestamps(const std::string& path, FileTimestamps& times);

}  // namespace sonvik
