#include "runtime/log/log.h"

#include <ace/Guard_T.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "runtime/log/logging_state.h"
#include "runtime/platform/thread_id.h"
#include "runtime/text/bounded_printf.h"
#include "runtime/text/numbers.h"
#include "runtime/time/date_time.h"

namespace sonvik {

namespace {

constexpr size_t kMessageBufferSize = kMaxLogMessageLength + 1;
constexpr size_t kTagLength = 4;
constexpr size_t kFormattedLimit = kMessageBufferSize - kTagLength - 1;

constexpr const char kDumpWrittenNotice[] = "Detailed logging can be found in ";
constexpr const char kDumpFailedNotice[] = "Failed to write detailed logging to ";

// The whole logging state sits behind one re-entrant lock: the set-up holds it while it logs.
struct LoggingState {
  ACE_Recursive_Thread_Mutex lock;
  std::string lastMessage;
  std::unique_ptr<CLogSink> sink;
  std::unique_ptr<CFlightRecorderBase> recorder;
  std::atomic<bool> debugEnabled{false};
  std::atomic<bool> traceEnabled{false};
  std::atomic<bool> infoEnabled{false};
  std::atomic<bool> noticeEnabled{true};
  std::atomic<bool> warningEnabled{true};
  std::atomic<bool> errorEnabled{true};

  ~LoggingState();
};

// Set once the state is gone at unload, so that a static object destroyed later may still log
// (its lines are dropped) instead of touching freed memory.
std::atomic<bool> g_stateDestroyed{false};

LoggingState* State() {
  static LoggingState state;
  return g_stateDestroyed.load(std::memory_order_acquire) ? nullptr : &state;
}

LoggingState::~LoggingState() {
  {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(lock);
    // The recorder goes first: a sink's destructor must not find a recorder to feed.
    recorder.reset();
    sink.reset();
    g_stateDestroyed.store(true, std::memory_order_release);
  }
}

// Made while the module loads, so the state outlives every static object made after it.
[[maybe_unused]] const bool g_stateMadeAtLoad = State() != nullptr;

void FormatAndWrite(const char (&tag)[kTagLength + 1], int level, bool enabled, bool dump,
                    const char* format, va_list arguments) __attribute__((format(printf, 5, 0)));

void FormatAndWrite(const char (&tag)[kTagLength + 1], int level, bool enabled, bool dump,
                    const char* format, va_list arguments) {
  try {
    char buffer[kMessageBufferSize];
    for (size_t i = 0; i < kTagLength; ++i) buffer[i] = tag[i];
    // A text that does not fit is cut at the limit without a terminator; the last byte ends it.
    BoundedVPrintf(buffer + kTagLength, kFormattedLimit, format, arguments);
    buffer[kMessageBufferSize - 1] = '\0';
    WriteLogMessage(std::string(buffer), level, enabled, dump);
  } catch (...) {
    // Logging reports nothing to its callers, not even a lack of memory.
  }
}

bool Enabled(std::atomic<bool> LoggingState::*member) {
  LoggingState* state = State();
  return state != nullptr && (state->*member).load(std::memory_order_relaxed);
}

void SetSwitch(std::atomic<bool> LoggingState::*member, bool enabled) {
  if (LoggingState* state = State()) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(state->lock);
    (state->*member).store(enabled, std::memory_order_relaxed);
  }
}

}  // namespace

#define SONVIK_DEFINE_LOG_FUNCTION(name, tag, level, enabled, dump) \
  void name(const char* format, ...) {                              \
    va_list arguments;                                              \
    va_start(arguments, format);                                    \
    FormatAndWrite(tag, level, enabled, dump, format, arguments);   \
    va_end(arguments);                                              \
  }

SONVIK_DEFINE_LOG_FUNCTION(LogDebug, "[D] ", kLogLevelDebug, Enabled(&LoggingState::debugEnabled),
                           false)
SONVIK_DEFINE_LOG_FUNCTION(LogTrace, "[T] ", kLogLevelTrace, Enabled(&LoggingState::traceEnabled),
                           false)
SONVIK_DEFINE_LOG_FUNCTION(LogInfo, "[I] ", kLogLevelInfo, Enabled(&LoggingState::infoEnabled),
                           false)
SONVIK_DEFINE_LOG_FUNCTION(LogNotice, "[N] ", kLogLevelNotice,
                           Enabled(&LoggingState::noticeEnabled), true)
SONVIK_DEFINE_LOG_FUNCTION(LogWarning, "[W] ", kLogLevelWarning,
                           Enabled(&LoggingState::warningEnabled), true)
SONVIK_DEFINE_LOG_FUNCTION(LogError, "[E] ", kLogLevelError, Enabled(&LoggingState::errorEnabled),
                           true)
SONVIK_DEFINE_LOG_FUNCTION(LogMandatory, "[M] ", kLogLevelMandatory, true, true)

#undef SONVIK_DEFINE_LOG_FUNCTION

void WriteLogMessage(const std::string& text, int level, bool enabled, bool dump) {
  LoggingState* state = State();
  if (state == nullptr) return;
  ACE_Guard<ACE_Recursive_Thread_Mutex> guard(state->lock);
  state->lastMessage = text;
  if (state->recorder) {
    state->recorder->Record(CDateTime::Now().ToString() + " [" + NumberToString(CurrentThreadId()) +
                            "] " + text);
  }
  if (state->sink && enabled) state->sink->Write(text, level);
  if (state->recorder && dump) {
    std::string path;
    const bool failed = state->recorder->Dump(path);
    if (state->sink) {
      state->sink->Write((failed ? kDumpFailedNotice : kDumpWrittenNotice) + path, level);
    }
  }
}

std::string GetLastLogMessage() {
  LoggingState* state = State();
  if (state == nullptr) return std::string();
  ACE_Guard<ACE_Recursive_Thread_Mutex> guard(state->lock);
  return state->lastMessage;
}

CFlightRecorderBase* SetFlightRecorder(CFlightRecorderBase* recorder) {
  LoggingState* state = State();
  if (state == nullptr) {
    // Too late to install anything; the caller keeps what it offered.
    return recorder;
  }
  ACE_Guard<ACE_Recursive_Thread_Mutex> guard(state->lock);
  CFlightRecorderBase* previous = state->recorder.release();
  state->recorder.reset(recorder);
  return previous;
}

void SetLogSink(std::unique_ptr<CLogSink> sink) {
  LoggingState* state = State();
  if (state == nullptr) return;
  ACE_Guard<ACE_Recursive_Thread_Mutex> guard(state->lock);
  state->sink = std::move(sink);
}

void SetLogDebugEnabled(bool enabled) {
  SetSwitch(&LoggingState::debugEnabled, enabled);
}
void SetLogTraceEnabled(bool enabled) {
  SetSwitch(&LoggingState::traceEnabled, enabled);
}
void SetLogInfoEnabled(bool enabled) {
  SetSwitch(&LoggingState::infoEnabled, enabled);
}
void SetLogNoticeEnabled(bool enabled) {
  SetSwitch(&LoggingState::noticeEnabled, enabled);
}
void SetLogWarningEnabled(bool enabled) {
  SetSwitch(&LoggingState::warningEnabled, enabled);
}
void SetLogErrorEnabled(bool enabled) {
  SetSwitch(&LoggingState::errorEnabled, enabled);
}

bool IsLogSinkReady() {
  LoggingState* state = State();
  if (state == nullptr) return false;
  ACE_Guard<ACE_Recursive_Thread_Mutex> guard(state->lock);
  return state->sink && state->sink->IsReady();
}

CLoggingLockGuard::CLoggingLockGuard() : held_(false) {
  if (LoggingState* state = State()) {
    state->lock.acquire();
    held_ = true;
  }
}

CLoggingLockGuard::~CLoggingLockGuard() {
  if (held_) {
    if (LoggingState* state = State()) state->lock.release();
  }
}

}  // namespace sonvik
