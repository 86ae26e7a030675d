/*
 * Writes to stdout through C stdio and flushes before returning, dropping the results.
 */
#include "runtime/log_sinks/console.h"

#include <cstdarg>
#include <cstdio>

namespace sonvik {

void PrintConsole(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  (void)std::vprintf(format, arguments);
  va_end(arguments);
  (void)std::fflush(stdout);
}

// Goes by length, not as a format, so percent signs and zero bytes survive.
void PrintConsoleLine(const std::string& text) {
  (void)std::fwrite(text.data(), 1, text.size(), stdout);
  (void)std::fputc('\n', stdout);
  (void)std::fflush(stdout);
}

}  // namespace sonvik
