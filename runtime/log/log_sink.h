#pragma once

#include <string>

namespace sonvik {

/// Where enabled log messages go: standard output, a file or a remote log server.
///
/// The logging core owns the installed sink and calls it only while it holds the logging lock, so
/// a sink needs no lock of its own and must never log itself. It destroys a sink only with that
/// lock free (see SetLogSink), so a destructor may wait for threads that log.
class CLogSink {
 public:
  /// Writes one message; `text` starts with the level's tag, `level` is its level number.
  virtual void Write(const std::string& text, int level) = 0;
  virtual ~CLogSink() = default;
  /// True unless the sink knows it cannot deliver (a remote sink without a connection).
  virtual bool IsReady() { return true; }
};

}  // namespace sonvik
