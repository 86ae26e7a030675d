#pragma once

#include <string>

#include "runtime/log/log_sink.h"

namespace sonvik {

/// Writes each message to the standard output as "<name> <text>" and a newline, and flushes, so
/// that lines of a crashing program are not left in a buffer. Each line goes out whole, whatever
/// other threads print meanwhile through the C or C++ streams. Called under the logging lock.
class CStreamLogSink : public CLogSink {
 public:
  explicit CStreamLogSink(const std::string& name) : name_(name) {}
  ~CStreamLogSink() override = default;

  /// `level` is not used.
  void Write(const std::string& text, int level) override;

 private:
  std::string name_;
};

}  // namespace sonvik
