#include "runtime/log/log.h"

#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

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
  // How many holds the thread that holds the lock has; only that thread touches it.
  int holds = 0;
  // Sinks taken out under a hold within another: they go once the outermost hold has ended.
  std::vector<std::unique_ptr<CLogSink>> retired;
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

// Takes one hold of the lock for the calling thread.
void Acquire(LoggingState& state) {
  state.lock.acquire();
  ++state.holds;
}

// Gives one hold back. The outermost hands over what was retired under it, for the caller to
// destroy once the lock is free.
std::vector<std::unique_ptr<CLogSink>> Release(LoggingState& state) {
  std::vector<std::unique_ptr<CLogSink>> retired;
  if (--state.holds == 0) retired.swap(state.retired);
  state.lock.release();
  return retired;
}

// One hold for the length of a scope. What the outermost hold retired goes after the lock is free.
class StateHold {
 public:
  explicit StateHold(LoggingState& state) : state_(state) { Acquire(state_); }
  ~StateHold() { Release(state_); }
  StateHold(const StateHold&) = delete;
  StateHold& operator=(const StateHold&) = delete;

  // Keeps `sink`, just taken out of the state, for the outermost hold to let go. Under the
  // outermost hold itself it stays with the caller, who destroys it after this hold. Without
  // memory to keep it, it stays with the caller too, and so goes under the outer hold.
  void Retire(std::unique_ptr<CLogSink>& sink) {
    if (state_.holds == 1 || !sink) return;
    try {
      state_.retired.push_back(std::move(sink));
    } catch (...) {
    }
  }

 private:
  LoggingState& state_;
};

LoggingState::~LoggingState() {
  // Both go after the lock is released, as any replaced sink does (see SetLogSink); the recorder
  // first, so that a sink's destructor finds no recorder to feed.
  std::unique_ptr<CLogSink> lastSink;
  std::unique_ptr<CFlightRecorderBase> lastRecorder;
  {
    StateHold hold(*this);
    lastRecorder = std::move(recorder);
    lastSink = std::move(sink);
    g_stateDestroyed.store(true, std::memory_order_release);
  }
  lastRecorder.reset();
  lastSink.reset();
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
    StateHold hold(*state);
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
  StateHold hold(*state);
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
  StateHold hold(*state);
  return state->lastMessage;
}

CFlightRecorderBase* SetFlightRecorder(CFlightRecorderBase* recorder) {
  LoggingState* state = State();
  if (state == nullptr) {
    // Too late to install anything; the caller keeps what it offered.
    return recorder;
  }
  StateHold hold(*state);
  CFlightRecorderBase* previous = state->recorder.release();
  state->recorder.reset(recorder);
  return previous;
}

void SetLogSink(std::unique_ptr<CLogSink> sink) {
  LoggingState* state = State();
  if (state == nullptr) return;
  // The old sink is destroyed only once the lock is free: a socket sink's client then waits for
  // the process-wide reactor, whose thread may be inside a handler that waits for the lock to log.
  std::unique_ptr<CLogSink> previous;
  StateHold hold(*state);
  previous = std::exchange(state->sink, std::move(sink));
  hold.Retire(previous);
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
  StateHold hold(*state);
  return state->sink && state->sink->IsReady();
}

CLoggingLockGuard::CLoggingLockGuard() : held_(false) {
  if (LoggingState* state = State()) {
    Acquire(*state);
    held_ = true;
  }
}

CLoggingLockGuard::~CLoggingLockGuard() {
  if (held_) {
    if (LoggingState* state = State()) Release(*state);
  }
}

}  // namespace sonvik
