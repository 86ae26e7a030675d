#pragma once

#include <string>

#include "runtime/log/flight_recorder_base.h"

namespace sonvik {

// Level numbers, as they travel with a message to the sink. Levels 6 and 7 are not used.
inline constexpr int kLogLevelDebug = 0;
inline constexpr int kLogLevelTrace = 1;
inline constexpr int kLogLevelInfo = 2;
inline constexpr int kLogLevelNotice = 3;
inline constexpr int kLogLevelWarning = 4;
inline constexpr int kLogLevelError = 5;
inline constexpr int kLogLevelMandatory = 8;

/// Longest message, tag included; longer formatted texts are cut silently.
inline constexpr int kMaxLogMessageLength = 1023;

// The level functions. Each formats its message on the caller's stack ("[D] ", "[T] ", "[I] ",
// "[N] ", "[W] ", "[E] " or "[M] " and at most 1019 formatted characters) and hands it to
// WriteLogMessage. Any thread may call them, also while it holds the logging lock. Debug, trace
// and info are off by default; notice, warning and error are on; mandatory is always written.
// From notice upwards the flight recorder, when one is installed, dumps whether or not the level
// is enabled.
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogMandatory(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The core of every log call, under the logging lock: keeps `text` as the last message, records
/// a line in the flight recorder (every level), writes `text` to the sink when `enabled`, and when
/// `dump` asks the recorder to dump and tells the sink where the dump went.
void WriteLogMessage(const std::string& text, int level, bool enabled, bool dump);

/// A copy of the last message given to WriteLogMessage, tag included; empty before the first.
std::string GetLastLogMessage();

/// Installs `recorder` (may be null) under the logging lock and returns the previous one, which
/// the caller now owns; nothing is destroyed here. The logging state owns `recorder` from now on.
CFlightRecorderBase* SetFlightRecorder(CFlightRecorderBase* recorder);

void SetLogDebugEnabled(bool enabled);
void SetLogTraceEnabled(bool enabled);
void SetLogInfoEnabled(bool enabled);
void SetLogNoticeEnabled(bool enabled);
void SetLogWarningEnabled(bool enabled);
void SetLogErrorEnabled(bool enabled);

/// The installed sink's IsReady, or false when no sink is installed.
bool IsLogSinkReady();

}  // namespace sonvik
