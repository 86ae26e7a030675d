#pragma once

#include <memory>

#include "runtime/log/log_sink.h"

namespace sonvik {

/// Holds the process-wide logging lock for its lifetime.
///
/// The lock is re-entrant for the thread that holds it, so the holder may log and call the other
/// logging operations. It is always the outermost lock: nothing that runs under it (sinks, the
/// flight recorder) may take a lock that is held elsewhere while logging. A thread may log while
/// it holds any other lock, the process-wide reactor's token among them (inside a handler), so
/// sinks are never destroyed under it: one that the holder replaces goes when its outermost hold
/// ends, after the lock is free.
class CLoggingLockGuard {
 public:
  CLoggingLockGuard();
  ~CLoggingLockGuard();
  CLoggingLockGuard(const CLoggingLockGuard&) = delete;
  CLoggingLockGuard& operator=(const CLoggingLockGuard&) = delete;

 private:
  bool held_;
};

/// Installs `sink` (may be null) under the logging lock; log calls find the old sink or the new
/// one, never none between them. The old sink is destroyed after the lock is released, before this
/// returns: a socket sink's client waits for the process-wide reactor, whose thread may be waiting
/// for the lock inside a handler that logs. When the calling thread holds the lock already
/// (`CLoggingLockGuard`), the old sink goes when that thread's outermost hold ends. Make `sink`
/// without holding the lock, for the same reason. Any thread may call.
void SetLogSink(std::unique_ptr<CLogSink> sink);

}  // namespace sonvik
