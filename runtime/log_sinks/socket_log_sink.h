#pragma once

#include <string>

#include "runtime/log/log_sink.h"
#include "runtime/log_sinks/remote_log_client.h"

namespace sonvik {

/// Sends each message as a log record to a remote log server. The client connects once, when the
/// sink is made; while it has no connection each message is printed on the standard output
/// instead, and IsReady is false. Called under the logging lock, but made and destroyed without
/// it (SetLogSink and ApplyLogConfiguration see to that): its client registers with and leaves the
/// process-wide ACE reactor, whose thread may be waiting for the lock inside a handler that logs.
///
/// The client's sender registers with the process-wide ACE reactor, which ACE makes on first use
/// (at the latest when the sink is made) and hands to later callers without a lock. A program that
/// uses that reactor on more than one thread (its loop on a thread of its own, say) makes it once,
/// with `ACE_Reactor::instance()`, before it starts those threads, so that two first uses never
/// meet.
class CSocketLogSink : public CLogSink {
 public:
  /// `address` and `name` go into every record; `host` and `port` name the log server.
  CSocketLogSink(const std::string& address, const std::string& name, const std::string& host,
                 int port);
  ~CSocketLogSink() override = default;

  /// Sends a record of the name, the address, the current local date and time, `text` and
  /// `level`.
  void Write(const std::string& text, int level) override;
  /// The client is connected.
  bool IsReady() override;

 private:
  std::string address_;
  std::string name_;
  CLogClient client_;
};

}  // namespace sonvik
