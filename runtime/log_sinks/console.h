#pragma once

#include <string>

namespace sonvik {

// The remote log path's own diagnostics go to the standard output, never through the log, whose
// lock the caller may hold. Each line is flushed at once, so that it is seen even if the process
// ends next; a failure to print has nowhere to be reported and is ignored. Any thread may call.

/// Prints `format` with its arguments by the printf rules, then flushes.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Prints the bytes of `text` as they stand and a newline, then flushes.
void PrintConsoleLine(const std::string& text);

}  // namespace sonvik
