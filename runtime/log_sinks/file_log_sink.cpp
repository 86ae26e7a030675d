#include "runtime/log_sinks/file_log_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sonvik {

namespace {

// Printed on the standard error stream without a newline, as they always were; a failure to print
// them has nowhere further to go.
constexpr const char kOpenError[] = "Error opening log file '%s'";
constexpr const char kWriteError[] = "Error writing log message to log file '%s'";
constexpr const char kNewlineError[] = "Error writing newline to log file '%s'";

// Reading and appending, made when missing with every permission the umask leaves.
constexpr int kOpenFlags = O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC;
constexpr mode_t kNewFileMode = 0666;

constexpr char kNewline = '\n';

// Writes all that `parts` hold (writev only reads them), going on after a short write; returns how
// many bytes went out.
size_t WriteParts(int descriptor, iovec* parts, int count) {
  size_t written = 0;
  while (count > 0) {
    const ssize_t result = writev(descriptor, parts, count);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;
    written += static_cast<size_t>(result);
    auto left = static_cast<size_t>(result);
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + left;
      parts->iov_len -= left;
    }
  }
  return written;
}

// Whether the file behind `descriptor` is a regular file that is empty or ends a line, so that a
// message appended to it begins a line of its own without help.
bool EndsALine(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (status.st_size == 0) return true;
  char last = 0;
  return pread(descriptor, &last, 1, status.st_size - 1) == 1 && last == kNewline;
}

}  // namespace

CFileLogSink::CFileLogSink(const std::string& name, const std::string& logFile)
    : name_(name), logFile_(logFile), active_(!logFile.empty()) {}

void CFileLogSink::Write(const std::string& text, int /*level*/) {
  if (!active_) return;
  const int descriptor = open(logFile_.c_str(), kOpenFlags, kNewFileMode);
  if (descriptor < 0) {
    (void)std::fprintf(stderr, kOpenError, logFile_.c_str());
    return;
  }
  // A message of ours cut short left its line open: this one ends it first, unless the file ends
  // a line by now (moved away and made afresh, or ended by another program).
  const bool endsOpenLine = lineLeftOpen_ && !EndsALine(descriptor);
  // The newline before, the text and its newline leave in one call, which the file's append mode
  // places at its end whole, so the messages of other programs appending to the same file never
  // fall between them. Nothing is buffered: a write that fails is seen here, where it fails.
  const bool addsNewline = text.empty() || text.back() != kNewline;
  iovec parts[] = {{const_cast<char*>(&kNewline), 1},
                   {const_cast<char*>(text.data()), text.size()},
                   {const_cast<char*>(&kNewline), 1}};
  const int first = endsOpenLine ? 0 : 1;
  const int count = addsNewline ? 3 : 2;
  const size_t before = endsOpenLine ? 1 : 0;
  const size_t written = WriteParts(descriptor, parts + first, count - first);
  const bool textWritten = written >= before + text.size();
  if (!textWritten) (void)std::fprintf(stderr, kWriteError, logFile_.c_str());
  if (addsNewline && written < before + text.size() + 1) {
    (void)std::fprintf(stderr, kNewlineError, logFile_.c_str());
  }
  // What the file ends with now: nothing new when not a byte went out, else the last byte written.
  if (written > 0) {
    const size_t last = written - 1;
    const bool lastInText = last >= before && last < before + text.size();
    lineLeftOpen_ = lastInText && text[last - before] != kNewline;
  }
  // Some file systems report a write that failed only at the close; what reached the file is then
  // unknown, and the next message looks.
  if (close(descriptor) != 0 && errno != EINTR && textWritten) {
    (void)std::fprintf(stderr, kWriteError, logFile_.c_str());
    lineLeftOpen_ = true;
  }
}

}  // namespace sonvik
