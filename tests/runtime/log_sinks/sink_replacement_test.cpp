// Replacing or removing a socket sink while the process-wide reactor's thread is inside a handler
// that logs, as a host's reply handler does on the reactor that the log client uses.
#include <ace/Event_Handler.h>
#include <ace/Reactor.h>
#include <ace/Thread.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/log/logging_state.h"
#include "runtime/log_sinks/file_log_sink.h"
#include "runtime/log_sinks/log_configuration.h"
#include "runtime/log_sinks/socket_log_sink.h"
#include "runtime/log_sinks/stream_log_sink.h"
#include "tests/support/hang_deadline.h"
#include "tests/support/log_records.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/process/run_program.h"
#include "tests/support/process_reactor_loop.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/standard_stream_capture.h"
#include "tests/support/wait_until.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// A socket sink's client waits at most eight times 250 ms for the reactor to close its sender; a
// replacement returns within that and a second of slack for a loaded machine.
constexpr auto kReturnBound = 3000ms;
// How long the handler waits, once inside, for the old sink to begin going before it logs anyway.
// A new socket sink registers with the reactor, which waits for the handler to return.
constexpr auto kHandlerPatience = 300ms;
// Only a hang comes near these.
constexpr auto kHangLimit = 60s;
constexpr auto kStepLimit = 20s;
constexpr int kRounds = 3;
// Ample for another thread to take a free lock.
constexpr auto kLockWait = 2000ms;
// Logged around the replacement by a thread of its own.
constexpr int kLoggedBefore = 20;
constexpr int kLoggedAfter = 20;

constexpr const char kOldName[] = "old";
constexpr const char kNewName[] = "new";
constexpr const char kAddress[] = "<address>";

// A one-way signal from one thread to another.
class Flag {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      set_ = true;
    }
    changed_.notify_all();
  }
  bool WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

// A real socket sink that says when its destruction begins, while its client still stands.
class ObservedSocketLogSink : public CSocketLogSink {
 public:
  ObservedSocketLogSink(uint16_t port, Flag& destroying)
      : CSocketLogSink(kAddress, kOldName, "127.0.0.1", port), destroying_(destroying) {}
  ~ObservedSocketLogSink() override { destroying_.Set(); }

 private:
  Flag& destroying_;
};

std::string HandlerMessage(int round, const char* when) {
  return "handler " + std::to_string(round) + " " + when;
}
std::string LoggerMessage(int round, int number) {
  return "logger " + std::to_string(round) + " " + std::to_string(number);
}

// Runs on the reactor's thread when a byte arrives on its pipe: says it is inside, logs, waits
// for the old sink to begin going, and logs again while the replacement is under way.
class LoggingHandler : public ACE_Event_Handler {
 public:
  LoggingHandler(int round, Flag& destroying, std::chrono::milliseconds patience = kHandlerPatience)
      : round_(round), destroying_(destroying), patience_(patience) {
    if (pipe2(pipe_, O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
  }
  ~LoggingHandler() override {
    // Waits for the reactor's thread to have left the handler.
    if (registered_) ACE_Reactor::instance()->remove_handler(this, READ_MASK | DONT_CALL);
    for (const int end : pipe_) {
      if (end >= 0) close(end);
    }
  }
  LoggingHandler(const LoggingHandler&) = delete;
  LoggingHandler& operator=(const LoggingHandler&) = delete;

  ACE_HANDLE get_handle() const override { return pipe_[0]; }
  bool Register() {
    registered_ = ACE_Reactor::instance()->register_handler(this, READ_MASK) == 0;
    return registered_;
  }
  bool Wake() {
    const char byte = 'w';
    return write(pipe_[1], &byte, 1) == 1;
  }
  int handle_input(ACE_HANDLE handle) override {
    char byte = 0;
    (void)read(handle, &byte, 1);
    inside.Set();
    LogWarning("%s", HandlerMessage(round_, "before").c_str());
    destroying_.WaitFor(patience_);
    LogWarning("%s", HandlerMessage(round_, "after").c_str());
    done.Set();
    return 0;
  }

  Flag inside;
  Flag done;

 private:
  int round_;
  Flag& destroying_;
  std::chrono::milliseconds patience_;
  int pipe_[2] = {-1, -1};
  bool registered_ = false;
};

// Logs numbered messages on a thread of its own until stopped.
class Logger {
 public:
  explicit Logger(int round)
      : thread_([this, round] {
          while (!stop_.load()) {
            LogWarning("%s", LoggerMessage(round, logged_.load()).c_str());
            ++logged_;
            std::this_thread::sleep_for(50us);
          }
        }) {}
  ~Logger() { Stop(); }
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  bool WaitForMore(int count) {
    const int target = logged_.load() + count;
    return test::WaitUntil([&] { return logged_.load() >= target; }, kStepLimit);
  }
  int Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return logged_.load();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> logged_{0};
  std::thread thread_;
};

// A log server that serves one connection at a time, as the simplest do: it reads each to its end
// before it takes the next.
class SequentialLogServer {
 public:
  explicit SequentialLogServer(int connections)
      : thread_([this, connections] {
          for (int i = 0; i < connections; ++i) {
            test::UniqueFd connection = listener_.Accept(kStepLimit);
            if (!connection.IsValid()) return;
            received_.push_back(test::ReceiveUntilClosed(connection.Get(), kStepLimit));
          }
        }) {}
  ~SequentialLogServer() { Join(); }
  SequentialLogServer(const SequentialLogServer&) = delete;
  SequentialLogServer& operator=(const SequentialLogServer&) = delete;

  uint16_t Port() const { return listener_.Port(); }
  // What each connection carried, in the order they came.
  std::vector<Bytes> Join() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  test::LoopbackListener listener_;
  std::vector<Bytes> received_;
  std::thread thread_;
};

enum class NewSink { kNone, kSocket, kFile, kStandardOutput };

struct Round {
  uint16_t port;
  std::string logFile;
  // A socket sink made before the handler is woken, for the replacement to install.
  std::unique_ptr<CLogSink> madeBefore;
};

CLogConfiguration Configuration(int32_t mode, const Round& round) {
  CLogConfiguration configuration;
  configuration.name = kNewName;
  configuration.sinkMode = mode;
  configuration.port = round.port;
  configuration.logFile = round.logFile;
  return configuration;
}

struct Case {
  // The test's name.
  const char* id;
  NewSink sink;
  std::function<void(Round&)> replace;
  // The new socket sink is made, and connects, before the handler is woken.
  bool madeBefore = false;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.id;
}

const Case kCases[] = {
    {"SetLogSinkWithAStreamSink", NewSink::kStandardOutput,
     [](Round&) { SetLogSink(std::make_unique<CStreamLogSink>(kNewName)); }},
    {"SetLogSinkWithASocketSink", NewSink::kSocket,
     [](Round& round) { SetLogSink(std::move(round.madeBefore)); }, true},
    {"SetLogSinkWithNoSink", NewSink::kNone, [](Round&) { SetLogSink(nullptr); }},
    {"ApplyLogConfigurationWithASocketSink", NewSink::kSocket,
     [](Round& round) { ApplyLogConfiguration(Configuration(kLogSinkSocket, round)); }},
    {"ApplyLogConfigurationWithAFileSink", NewSink::kFile,
     [](Round& round) { ApplyLogConfiguration(Configuration(kLogSinkFile, round)); }},
    {"ApplyLogConfigurationWithStandardOutput", NewSink::kStandardOutput,
     [](Round& round) { ApplyLogConfiguration(Configuration(kLogSinkStandardOutput, round)); }},
    {"ApplyLogConfigurationWithNoSink", NewSink::kNone,
     [](Round& round) { ApplyLogConfiguration(Configuration(kLogSinkNone, round)); }},
    // A caller that holds the logging lock already: the old sink goes when its hold ends.
    {"SetLogSinkUnderTheCallersHold", NewSink::kFile,
     [](Round& round) {
       CLoggingLockGuard hold;
       SetLogSink(std::make_unique<CFileLogSink>(kNewName, round.logFile));
     }},
    {"ApplyLogConfigurationUnderTheCallersHold", NewSink::kFile,
     [](Round& round) {
       CLoggingLockGuard hold;
       ApplyLogConfiguration(Configuration(kLogSinkFile, round));
     }},
};

// The messages that lines of `text` carry after `lead`, in order; other lines are left out.
std::vector<std::string> MessagesOfLines(const std::string& text, const std::string& lead) {
  std::vector<std::string> messages;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(lead, 0) == 0) messages.push_back(line.substr(lead.size()));
  }
  return messages;
}

int Count(const std::vector<std::string>& messages, const std::string& message) {
  return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

// The logger's messages in `messages`, in order.
std::vector<std::string> LoggerMessagesIn(const std::vector<std::string>& messages, int round) {
  std::vector<std::string> kept;
  const std::string lead = "[W] logger " + std::to_string(round) + " ";
  for (const std::string& message : messages) {
    if (message.rfind(lead, 0) == 0) kept.push_back(message);
  }
  return kept;
}

// What each sink of a round delivered, in order, and how long the replacement took.
struct Delivered {
  std::vector<std::string> old;
  std::vector<std::string> fresh;
  // How many messages the logger thread logged in all.
  int logged = 0;
  std::chrono::steady_clock::duration took{};
};

// The messages of the records that one connection carried, each checked whole and named `name`.
std::vector<std::string> ReceivedMessages(const Bytes& bytes, const char* name) {
  const test::ReceivedLogRecords received = test::DecodeLogRecords(bytes);
  EXPECT_TRUE(received.whole);
  std::vector<std::string> messages;
  for (const CLogRecord& record : received.records) {
    EXPECT_EQ(record.GetName(), name);
    EXPECT_EQ(record.GetAddress(), kAddress);
    EXPECT_EQ(record.GetLevel(), kLogLevelWarning);
    messages.push_back(record.GetMessage());
  }
  return messages;
}

// The old socket sink installed; a logger thread logging; the handler woken and inside; then the
// case's replacement, under a deadline that ends the program if it hangs.
void RunRound(const Case& c, int round, const test::ScratchDirectory& scratch,
              Delivered& delivered) {
  const bool newSocket = c.sink == NewSink::kSocket;
  SequentialLogServer server(newSocket ? 2 : 1);
  Round setting{server.Port(), scratch / ("new-" + std::to_string(round) + ".log"), nullptr};
  Flag destroying;
  std::string printed;
  {
    test::StandardStreamCapture output(STDOUT_FILENO);
    SetLogSink(std::make_unique<ObservedSocketLogSink>(server.Port(), destroying));
    if (c.madeBefore) {
      setting.madeBefore =
          std::make_unique<CSocketLogSink>(kAddress, kNewName, "127.0.0.1", server.Port());
    }
    LoggingHandler handler(round, destroying);
    ASSERT_TRUE(handler.Register());
    Logger logger(round);
    ASSERT_TRUE(logger.WaitForMore(kLoggedBefore));
    ASSERT_TRUE(handler.Wake());
    ASSERT_TRUE(handler.inside.WaitFor(kStepLimit));
    {
      const test::HangDeadline deadline(kHangLimit, c.id);
      const auto start = std::chrono::steady_clock::now();
      c.replace(setting);
      delivered.took = std::chrono::steady_clock::now() - start;
    }
    EXPECT_TRUE(handler.done.WaitFor(kStepLimit));
    EXPECT_TRUE(logger.WaitForMore(kLoggedAfter));
    delivered.logged = logger.Stop();
    // The new sink goes too, so that the server sees its connection end.
    SetLogSink(nullptr);
    printed = output.Finish();
  }
  const std::vector<Bytes> connections = server.Join();
  ASSERT_EQ(connections.size(), newSocket ? 2u : 1u);
  delivered.old = ReceivedMessages(connections[0], kOldName);
  switch (c.sink) {
    case NewSink::kSocket:
      delivered.fresh = ReceivedMessages(connections[1], kNewName);
      break;
    case NewSink::kFile:
      delivered.fresh = MessagesOfLines(test::ScratchDirectory::ReadFile(setting.logFile), "");
      break;
    case NewSink::kStandardOutput:
      delivered.fresh = MessagesOfLines(printed, std::string(kNewName) + " ");
      break;
    case NewSink::kNone:
      break;
  }
}

class SinkReplacementTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { ApplyLogConfiguration(CLogConfiguration()); }
};

// Whichever way the sink goes, the call returns while the reactor's thread logs inside its
// handler; the old sink delivers every record it took, whole, and the new one the rest, so that
// between them no message is lost.
TEST_P(SinkReplacementTest, ReturnsWhileTheReactorsThreadLogsAndLosesNoMessage) {
  const Case& c = GetParam();
  test::ProcessReactorLoop loop;
  test::ScratchDirectory scratch;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Delivered delivered;
    RunRound(c, round, scratch, delivered);
    if (HasFatalFailure()) return;
    EXPECT_LT(delivered.took, kReturnBound);

    // The logger's messages: a start in the old sink, the rest in the new, none twice.
    const std::vector<std::string> old = LoggerMessagesIn(delivered.old, round);
    const std::vector<std::string> fresh = LoggerMessagesIn(delivered.fresh, round);
    EXPECT_GE(old.size(), static_cast<size_t>(kLoggedBefore));
    for (size_t i = 0; i < old.size(); ++i) {
      EXPECT_EQ(old[i], "[W] " + LoggerMessage(round, static_cast<int>(i)));
    }
    if (c.sink == NewSink::kNone) {
      EXPECT_TRUE(fresh.empty());
    } else {
      EXPECT_EQ(old.size() + fresh.size(), static_cast<size_t>(delivered.logged));
      for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(fresh[i], "[W] " + LoggerMessage(round, static_cast<int>(old.size() + i)));
      }
    }
    // The handler's: each in the old sink or the new one, once; with no new sink, at most once.
    for (const char* when : {"before", "after"}) {
      const std::string message = "[W] " + HandlerMessage(round, when);
      const int found = Count(delivered.old, message) + Count(delivered.fresh, message);
      if (c.sink == NewSink::kNone) {
        EXPECT_LE(found, 1) << message;
      } else {
        EXPECT_EQ(found, 1) << message;
      }
    }
  }
}

// What a sink saw when it was destroyed.
struct Destruction {
  bool destroyed = false;
  // Another thread took the logging lock while the destructor ran.
  bool lockFree = false;
};

// Asks another thread to take the logging lock while it is being destroyed.
class LockProbeSink : public CLogSink {
 public:
  explicit LockProbeSink(Destruction& seen) : seen_(seen) {}
  ~LockProbeSink() override {
    // Detached: if the lock is held here, the thread can only end once it is free.
    auto taken = std::make_shared<Flag>();
    std::thread([taken] {
      (void)GetLastLogMessage();
      taken->Set();
    }).detach();
    seen_.lockFree = taken->WaitFor(kLockWait);
    seen_.destroyed = true;
  }
  void Write(const std::string&, int) override {}

 private:
  Destruction& seen_;
};

// Each way of putting a sink out destroys it with the logging lock free: before the call returns,
// or, when the caller holds the lock itself, once its outermost hold has ended.
TEST(SinkDestruction, AReplacedSinkGoesWithTheLoggingLockFree) {
  test::ScratchDirectory scratch;
  CLogConfiguration fileSink;
  fileSink.sinkMode = kLogSinkFile;
  fileSink.logFile = scratch / "new.log";
  const struct {
    const char* name;
    std::function<void()> replace;
  } cases[] = {
      {"SetLogSink", [] { SetLogSink(std::make_unique<CStreamLogSink>(kNewName)); }},
      {"SetLogSink(nullptr)", [] { SetLogSink(nullptr); }},
      {"ApplyLogConfiguration", [&] { ApplyLogConfiguration(fileSink); }},
      {"ConfigureLoggingFromEnvironment", [] { ConfigureLoggingFromEnvironment(kNewName); }},
  };
  for (const auto& c : cases) {
    for (const int depth : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + " under " + std::to_string(depth) + " holds");
      Destruction seen;
      SetLogSink(std::make_unique<LockProbeSink>(seen));
      {
        std::vector<std::unique_ptr<CLoggingLockGuard>> holds(static_cast<size_t>(depth));
        for (auto& hold : holds) hold = std::make_unique<CLoggingLockGuard>();
        c.replace();
        EXPECT_EQ(seen.destroyed, depth == 0);
        while (holds.size() > 1) {
          holds.pop_back();
          EXPECT_FALSE(seen.destroyed) << "an inner hold ended";
        }
      }
      EXPECT_TRUE(seen.destroyed);
      EXPECT_TRUE(seen.lockFree);
    }
  }
  // Several sinks put out under one hold all go when it ends.
  Destruction first, second;
  SetLogSink(std::make_unique<LockProbeSink>(first));
  {
    CLoggingLockGuard hold;
    SetLogSink(std::make_unique<LockProbeSink>(second));
    SetLogSink(nullptr);
    EXPECT_FALSE(first.destroyed || second.destroyed);
  }
  EXPECT_TRUE(first.destroyed && first.lockFree);
  EXPECT_TRUE(second.destroyed && second.lockFree);
  ApplyLogConfiguration(CLogConfiguration());
}

constexpr const char kPortVariable[] = "SONVIK_TEST_LOG_PORT";
constexpr int kHungStatus = 3;

// A child's body: the program ends while the reactor's thread is inside a handler that logs, so
// the socket sink goes with the logging state as the program unloads.
TEST(SinkAtExit, DISABLED_EndsWhileTheReactorsThreadLogs) {
  const char* port = std::getenv(kPortVariable);
  ASSERT_NE(port, nullptr);
  // These live on through the exit, in use; static pointers keep them reachable. ACE leaves the
  // reactor alone at exit, so that its loop may go on while the program ends.
  static ACE_Reactor* const reactor = new ACE_Reactor;
  ACE_Reactor::instance(reactor, false);
  static Flag* const destroying = new Flag;
  static LoggingHandler* const handler = new LoggingHandler(0, *destroying, kStepLimit);
  ASSERT_TRUE(handler->Register());
  std::thread([] {
    reactor->owner(ACE_Thread::self());
    reactor->run_reactor_event_loop();
  }).detach();
  std::thread([] {
    std::this_thread::sleep_for(kHangLimit);
    (void)std::fprintf(stderr, "hung: at exit\n");
    _exit(kHungStatus);
  }).detach();
  SetLogSink(std::make_unique<ObservedSocketLogSink>(std::atoi(port), *destroying));
  LogWarning("before the end");
  ASSERT_TRUE(handler->Wake());
  ASSERT_TRUE(handler->inside.WaitFor(kStepLimit));
  std::exit(0);
}

// The sink that the logging state still holds when the program ends goes with the lock free too:
// the program ends, and the sink closes its connection on its way.
TEST(SinkAtExit, AProgramEndingWhileTheReactorsThreadLogsEndsAndItsSinkCloses) {
  test::LoopbackListener server;
  const test::ProgramResult result = test::RunDisabledTestInChild(
      "SinkAtExit.DISABLED_EndsWhileTheReactorsThreadLogs",
      {std::string(kPortVariable) + "=" + std::to_string(server.Port())});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("LogSender: handle_close handle = "), std::string::npos) << result.out;
  test::UniqueFd connection = server.Accept();
  ASSERT_TRUE(connection.IsValid());
  const std::vector<std::string> messages =
      ReceivedMessages(test::ReceiveUntilClosed(connection.Get()), kOldName);
  // The handler's first message races with the end, which may have taken the sink out by then;
  // its second comes when the logging state has gone, and goes nowhere.
  const std::vector<std::string> beforeTheEnd = {"[W] before the end"};
  std::vector<std::string> withTheHandlers = beforeTheEnd;
  withTheHandlers.push_back("[W] " + HandlerMessage(0, "before"));
  EXPECT_TRUE(messages == beforeTheEnd || messages == withTheHandlers)
      << testing::PrintToString(messages);
}

INSTANTIATE_TEST_SUITE_P(Ways, SinkReplacementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.id);
                         });

}  // namespace
}  // namespace sonvik
