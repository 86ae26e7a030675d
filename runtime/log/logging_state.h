#pragma once

#include <memory>

#include "runtime/log/log_sink.h"

namespace sonvik {

/// Holds the process-wide logging lock for its lifetime.
///
/// The lock is re-entrant for the thread that holds it, so the holder may log and call the other
/// logging operations. It is always the outermost lock: nothing that runs under it (sinks, the
/// flight recorder) may take a lock that is held elsewhere while logging.
class CLoggingLockGuard {
 public:
  CLoggingLockGuard();
  ~CLoggingLockGuard();
  CLoggingLockGuard(const CLoggingLockGuard&) = delete;
  CLoggingLockGuard& operator=(const CLoggingLockGuard&) = delete;

 private:
  bool held_;
};

/// Installs `sink` (may be null) under the logging lock and deletes the previous one.
void SetLogSink(std::unique_ptr<CLogSink> sink);

}  // namespace sonvik
