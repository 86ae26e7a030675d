// The start count behind RequestStop over many runs of one task: a stop request returns only once
// a thread of its own run has started, while a signal handler keeps interrupting its wait and when
// the task has more threads than stops take.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "runtime/tasks/basic_task.h"
#include "tests/support/signal_storm.h"
#include "tests/support/wait_until.h"

namespace sonvik {
namespace {

using namespace std::chrono_literals;
using test::Restart;
using test::SignalStorm;

constexpr int kRounds = 200;
constexpr auto kSignalInterval = 1ms;
// Handler runs that each stop request of a signalled round sits through before a thread starts.
constexpr int kSignalsPerStop = 2;
constexpr auto kPoll = 100us;
// Time for a stop request that does not wait to return before the thread starts.
constexpr auto kHeldBack = 50ms;

// Holds its threads back, before the base's thread entry, until the test's condition lets them
// go, and counts the stop requests that returned while none of their run's threads had started.
class HeldBackTask : public CBasicTask {
 public:
  explicit HeldBackTask(int threads) : CBasicTask(threads) {}

  // For the next open, while no thread runs: each thread polls `release` until it holds.
  void HoldBackUntil(std::function<bool()> release) {
    release_ = std::move(release);
    entered_ = 0;
    requested_ = false;
  }

  int svc() override {
    while (!release_()) std::this_thread::sleep_for(kPoll);
    entered_.fetch_add(1);
    return CBasicTask::svc();
  }

  int RequestStop() override {
    signalsAtRequest_ = SignalStorm::HandlerRuns();
    requested_ = true;
    const int result = CBasicTask::RequestStop();
    if (entered_.load() == 0) ++earlyStops_;
    return result;
  }

  int Run() override {
    while (!IsStopRequested()) std::this_thread::sleep_for(kPoll);
    return 0;
  }

  bool Requested() const { return requested_.load(); }
  int SignalsAtRequest() const { return signalsAtRequest_.load(); }
  int EarlyStops() const { return earlyStops_; }

 private:
  std::function<bool()> release_;
  std::atomic<int> entered_{0};
  std::atomic<bool> requested_{false};
  std::atomic<int> signalsAtRequest_{0};
  int earlyStops_ = 0;
};

struct StartCountCase {
  const char* name;
  int threads;
  std::optional<Restart> signals;  ///< none: no handler, no signals
};

void PrintTo(const StartCountCase& c, std::ostream* out) {
  *out << c.name;
}

class StartCountTest : public ::testing::TestWithParam<StartCountCase> {};

TEST_P(StartCountTest, EachStopWaitsForAThreadOfItsOwnRun) {
  const StartCountCase& c = GetParam();
  HeldBackTask task(c.threads);
  {
    // The signals go to this thread, the one that waits in RequestStop.
    std::optional<SignalStorm> storm;
    if (c.signals) storm.emplace(pthread_self(), *c.signals, kSignalInterval);
    const int signalsPerStop = c.signals ? kSignalsPerStop : 0;
    for (int round = 0; round < kRounds; ++round) {
      task.HoldBackUntil([&task, signalsPerStop] {
        return task.Requested() &&
               SignalStorm::HandlerRuns() >= task.SignalsAtRequest() + signalsPerStop;
      });
      ASSERT_EQ(task.open(), 0);
      EXPECT_EQ(task.RequestStop(), 0);
      ASSERT_EQ(task.Join(), 0);
    }
    if (c.signals) {
      EXPECT_GE(SignalStorm::HandlerRuns(), kRounds * kSignalsPerStop);
    }
  }
  EXPECT_EQ(task.EarlyStops(), 0) << "stop requests that returned before their run had a thread";

  // One more run, its threads held back by the test alone: whatever the earlier runs left counted
  // would let the stop return first.
  const int earlyStops = task.EarlyStops();
  std::atomic<bool> letGo{false};
  task.HoldBackUntil([&letGo] { return letGo.load(); });
  ASSERT_EQ(task.open(), 0);
  std::thread releaser([&] {
    test::WaitUntil([&] { return task.Requested(); });
    std::this_thread::sleep_for(kHeldBack);
    letGo = true;
  });
  EXPECT_EQ(task.RequestStop(), 0);
  releaser.join();
  EXPECT_EQ(task.EarlyStops(), earlyStops) << "the stop returned before any thread had started";
  EXPECT_EQ(task.Join(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BasicTask, StartCountTest,
    ::testing::Values(StartCountCase{"OneThreadSignalledWithSaRestart", 1, Restart::kYes},
                      StartCountCase{"OneThreadSignalledWithoutSaRestart", 1, Restart::kNo},
                      StartCountCase{"ThreeThreadsSignalled", 3, Restart::kNo},
                      StartCountCase{"ThreeThreads", 3, std::nullopt}),
    [](const ::testing::TestParamInfo<StartCountCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sonvik
