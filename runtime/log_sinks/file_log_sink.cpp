#include "runtime/log_sinks/file_log_sink.h"

#include <cstdio>
#include <memory>

namespace sonvik {

namespace {

// Printed on the standard error stream without a newline, as they always were; a failure to print
// them has nowhere further to go.
constexpr const char kOpenError[] = "Error opening log file '%s'";
constexpr const char kWriteError[] = "Error writing log message to log file '%s'";
constexpr const char kNewlineError[] = "Error writing newline to log file '%s'";

struct FileCloser {
  // Every byte went out unbuffered before the close, so its result says nothing new.
  void operator()(std::FILE* file) const { (void)std::fclose(file); }
};

}  // namespace

CFileLogSink::CFileLogSink(const std::string& name, const std::string& logFile)
    : name_(name), logFile_(logFile), active_(!logFile.empty()) {}

void CFileLogSink::Write(const std::string& text, int /*level*/) {
  if (!active_) return;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(logFile_.c_str(), "a+"));
  if (!file) {
    (void)std::fprintf(stderr, kOpenError, logFile_.c_str());
    return;
  }
  // Unbuffered, so that a write that fails is seen where it fails and not at the close.
  (void)std::setvbuf(file.get(), nullptr, _IONBF, 0);
  if (std::fwrite(text.data(), 1, text.size(), file.get()) < text.size()) {
    (void)std::fprintf(stderr, kWriteError, logFile_.c_str());
  }
  if (text.empty() || text.back() != '\n') {
    if (std::fputc('\n', file.get()) == EOF)
      (void)std::fprintf(stderr, kNewlineError, logFile_.c_str());
  }
}

}  // namespace sonvik
