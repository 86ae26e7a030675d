#include "runtime/log_sinks/log_configuration.h"

#include <cstdlib>
#include <memory>

#include "runtime/files/file_system.h"
#include "runtime/log/flight_recorder.h"
#include "runtime/log/log.h"
#include "runtime/log/logging_state.h"
#include "runtime/log_sinks/file_log_sink.h"
#include "runtime/log_sinks/socket_log_sink.h"
#include "runtime/log_sinks/stream_log_sink.h"
#include "runtime/platform/allocation.h"

namespace sonvik {

namespace {

constexpr const char kDebugVariable[] = "KVX_LOG_DEBUG";
constexpr const char kTraceVariable[] = "KVX_LOG_TRACE";
constexpr const char kInfoVariable[] = "KVX_LOG_INFO";
constexpr const char kModeVariable[] = "KVX_LOG_MODE";
constexpr const char kFileVariable[] = "KVX_LOG_FILE";
constexpr const char kHostVariable[] = "KVX_LOG_HOSTNAME";
constexpr const char kPortVariable[] = "KVX_LOG_PORT";

constexpr const char kSwitchOn[] = "ON";
constexpr const char kModeSocket[] = "SOCKET";
constexpr const char kModeFile[] = "FILE";
constexpr const char kModeStandardOutput[] = "STDOUT";
constexpr const char kModeConsole[] = "CONSOLE";

constexpr const char kRecorderCheckFailed[] =
    "Flight recorder operational check failed (Directory = '%s')";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::unique_ptr<CLogSink> MakeSink(const CLogConfiguration& configuration) {
  switch (configuration.sinkMode) {
    case kLogSinkSocket:
      return MakeUniqueOrNull<CSocketLogSink>(configuration.address, configuration.name,
                                              configuration.host, configuration.port);
    case kLogSinkStandardOutput:
    case kLogSinkConsole:
      return MakeUniqueOrNull<CStreamLogSink>(configuration.name);
    case kLogSinkFile:
      return MakeUniqueOrNull<CFileLogSink>(configuration.name, configuration.logFile);
    default:
      return nullptr;
  }
}

}  // namespace

CLogConfiguration ReadLogConfigurationFromEnvironment(const std::string& name) {
  CLogConfiguration configuration;
  configuration.name = name;
  configuration.debugEnabled = Variable(kDebugVariable) == kSwitchOn;
  configuration.traceEnabled = Variable(kTraceVariable) == kSwitchOn;
  configuration.infoEnabled = Variable(kInfoVariable) == kSwitchOn;
  const std::string mode = Variable(kModeVariable);
  if (mode == kModeSocket) {
    configuration.sinkMode = kLogSinkSocket;
    configuration.host = Variable(kHostVariable);
    configuration.port = std::atoi(Variable(kPortVariable).c_str());
  } else if (mode == kModeFile) {
    configuration.sinkMode = kLogSinkFile;
    configuration.logFile = Variable(kFileVariable);
  } else if (mode == kModeStandardOutput) {
    configuration.sinkMode = kLogSinkStandardOutput;
  } else if (mode == kModeConsole) {
    configuration.sinkMode = kLogSinkConsole;
  } else {
    configuration.sinkMode = kLogSinkNone;
  }
  return configuration;
}

void ConfigureLoggingFromEnvironment(const std::string& name) {
  ApplyLogConfiguration(ReadLogConfigurationFromEnvironment(name));
}

void ApplyLogConfiguration(const CLogConfiguration& configuration) {
  // Made before the lock is taken: a socket sink connects (for up to 2 seconds, while others go on
  // logging to the old sink) and registers with the process-wide reactor, whose thread may be
  // inside a handler that waits for the lock to log. So the new sink meets the old one still
  // connected, which does no harm: the old one's last record has gone out before the new one takes
  // its first, and it closes its connection before this returns, so a log server that serves one
  // connection at a time reads the old one to its end and then the new.
  std::unique_ptr<CLogSink> sink = MakeSink(configuration);
  std::unique_ptr<CFlightRecorderBase> recorder;
  if (configuration.flightRecorderEnabled) {
    recorder.reset(NewOrNull<CFlightRecorder>(configuration.flightRecorderDirectory,
                                              configuration.flightRecorderSize,
                                              configuration.flightRecorderId));
  }
  // Destroyed after the lock is released, like the old sink, which SetLogSink keeps until then.
  std::unique_ptr<CFlightRecorderBase> previousRecorder;
  CLoggingLockGuard guard;
  SetLogDebugEnabled(configuration.debugEnabled);
  SetLogTraceEnabled(configuration.traceEnabled);
  SetLogInfoEnabled(configuration.infoEnabled);
  SetLogNoticeEnabled(configuration.noticeEnabled);
  SetLogWarningEnabled(configuration.warningEnabled);
  SetLogErrorEnabled(configuration.errorEnabled);
  SetLogSink(std::move(sink));
  previousRecorder.reset(SetFlightRecorder(recorder.release()));
  if (configuration.flightRecorderEnabled &&
      !DirectoryExists(configuration.flightRecorderDirectory)) {
    // The lock is re-entrant: this goes through the new sink and recorder at once.
    LogError(kRecorderCheckFailed, configuration.flightRecorderDirectory.c_str());
  }
}

}  // namespace sonvik
