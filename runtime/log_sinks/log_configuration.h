#pragma once

#include <cstdint>
#include <string>

namespace sonvik {

// Where the messages go (CLogConfiguration::sinkMode).
inline constexpr int32_t kLogSinkSocket = 0;
inline constexpr int32_t kLogSinkStandardOutput = 1;
inline constexpr int32_t kLogSinkConsole = 2;  // the same standard-output sink
inline constexpr int32_t kLogSinkFile = 3;
inline constexpr int32_t kLogSinkNone = 4;

/// Everything the logging set-up installs. A plain value; it starts with the defaults below.
struct CLogConfiguration {
  /// Name of the logging program: written before each standard-output line and into each remote
  /// record.
  std::string name;
  bool debugEnabled = false;
  bool traceEnabled = false;
  bool infoEnabled = false;
  bool noticeEnabled = true;
  bool warningEnabled = true;
  bool errorEnabled = true;
  /// One of kLogSink...; any other value means no sink.
  int32_t sinkMode = kLogSinkNone;
  /// The log file of kLogSinkFile; empty makes a sink that writes nothing.
  std::string logFile;
  /// The log server of kLogSinkSocket.
  std::string host = "127.0.0.1";
  int32_t port = 0;
  /// The sender's address text put into every remote record.
  std::string address = "<address>";
  /// Makes a flight recorder; no environment variable turns it on.
  bool flightRecorderEnabled = false;
  std::string flightRecorderDirectory = ".";
  /// Ring size in bytes.
  int32_t flightRecorderSize = 1024;
  /// Part of the dump file names.
  std::string flightRecorderId = "frID";
};

/// The configuration that the KVX_LOG_ variables describe, for the program `name`:
/// KVX_LOG_DEBUG, KVX_LOG_TRACE and KVX_LOG_INFO turn their level on when they are exactly "ON";
/// KVX_LOG_MODE "SOCKET" (with KVX_LOG_HOSTNAME and the decimal KVX_LOG_PORT), "FILE" (with
/// KVX_LOG_FILE), "STDOUT" or "CONSOLE" chooses the sink, and anything else, unset included,
/// means none. Every other field keeps its default. Reads the environment only.
CLogConfiguration ReadLogConfigurationFromEnvironment(const std::string& name);

/// Applies ReadLogConfigurationFromEnvironment(`name`).
void ConfigureLoggingFromEnvironment(const std::string& name);

/// Installs `configuration` under the logging lock, so that no log call sees it half done: the
/// six level switches, a new sink in place of the old one (none when its memory cannot be had)
/// and, when asked, a new flight recorder in place of the old one (else none). A recorder
/// directory that cannot be entered is logged as an error, through the new sink and recorder.
///
/// The new sink and recorder are made before the lock is taken: a socket sink connects (waiting
/// at most 2 seconds, while other threads go on logging to the old sink) and registers with the
/// process-wide reactor, whose thread may be waiting for the lock inside a handler that logs. So a
/// new socket sink connects while the old one is still connected; the old one's last record goes
/// out before the new one takes its first. The old sink (closing its connection) and recorder are
/// destroyed after the lock is released, before this returns.
///
/// Any thread may call, also one that holds the logging lock (`CLoggingLockGuard`): the old sink
/// then goes when that thread's outermost hold ends (the old recorder still before this returns),
/// but the new sink is made under its hold, so such a thread must not apply a socket sink while
/// the reactor's thread may log.
void ApplyLogConfiguration(const CLogConfiguration& configuration);

}  // namespace sonvik
