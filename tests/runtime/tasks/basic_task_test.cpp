#include "runtime/tasks/basic_task.h"

#include <ace/Thread_Manager.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/log_capture.h"

namespace sonvik {
namespace {

constexpr char kShutdownError[] =
    "[E] CBasicTask::~CBasicTask > destructor called while shutdown not completed";

// Loops until it is asked to stop or, when the test gives a switch `quit`, until that is set and
// whatever the stop flag says; what it saw goes to counters that the test owns.
class LoopingTask : public CBasicTask {
 public:
  explicit LoopingTask(std::atomic<int>* running, int threads = 1,
                       std::atomic<bool>* quit = nullptr)
      : CBasicTask(threads), running_(running), quit_(quit) {}

  int Run() override {
    running_->fetch_add(1);
    while (quit_ != nullptr ? !quit_->load() : !IsStopRequested()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running_->fetch_sub(1);
    return 0;
  }

  // ACE calls it as the thread's last touch of the task.
  int close(u_long flags) override {
    closed_ = true;
    return CBasicTask::close(flags);
  }
  std::atomic<bool> closed_{false};

 private:
  std::atomic<int>* running_;
  std::atomic<bool>* quit_;
};

TEST(BasicTask, StopAndJoinEndTheThreads) {
  std::atomic<int> running{0};
  LoopingTask task(&running, 3);
  ASSERT_EQ(task.open(), 0);
  EXPECT_EQ(task.RequestStop(), 0);
  EXPECT_TRUE(task.IsStopRequested());
  EXPECT_EQ(task.Join(), 0);
  EXPECT_FALSE(task.IsStopRequested());
  EXPECT_EQ(running.load(), 0);
  EXPECT_EQ(task.thr_count(), 0u);
}

TEST(BasicTask, CanBeStartedAgainAfterAJoin) {
  std::atomic<int> running{0};
  LoopingTask task(&running);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(task.open(), 0);
    task.RequestStop();
    EXPECT_EQ(task.Join(), 0);
  }
}

// Dawdles before it enters the base's thread entry, so that a stop request that did not wait
// for the start would overtake it.
class SlowStartingTask : public LoopingTask {
 public:
  explicit SlowStartingTask(std::atomic<int>* running) : LoopingTask(running) {}
  int svc() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    entered_ = true;
    return LoopingTask::svc();
  }
  std::atomic<bool> entered_{false};
};

TEST(BasicTask, AStopRequestWaitsUntilAThreadHasStarted) {
  std::atomic<int> running{0};
  SlowStartingTask task(&running);
  ASSERT_EQ(task.open(), 0);
  task.RequestStop();
  EXPECT_TRUE(task.entered_.load());
  EXPECT_EQ(task.Join(), 0);
}

TEST(BasicTask, OpeningARunningTaskStartsNothingButClearsTheStop) {
  std::atomic<int> running{0};
  std::atomic<bool> quit{false};
  // Only the switch ends the thread, so it still runs when the task is opened again.
  LoopingTask task(&running, 1, &quit);
  ASSERT_EQ(task.open(), 0);
  task.RequestStop();
  EXPECT_TRUE(task.IsStopRequested());
  EXPECT_EQ(task.open(), 1);
  EXPECT_FALSE(task.IsStopRequested());
  EXPECT_EQ(task.thr_count(), 1u);
  // The one start was used up by the first request, so a second would wait for ever.
  quit = true;
  EXPECT_EQ(task.Join(), 0);
  EXPECT_EQ(running.load(), 0);
}

TEST(BasicTask, DestroyingAStoppedButUnjoinedTaskLogsOnceAndJoins) {
  test::LogCapture capture;
  std::atomic<int> running{0};
  {
    LoopingTask task(&running);
    ASSERT_EQ(task.open(), 0);
    task.RequestStop();
    // The destructor may only run once the thread is out of the subclass's code, which is gone
    // by the time the base's destructor joins. The thread has ended but is not joined yet.
    while (!task.closed_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ACE_Thread_Manager::instance()->count_threads(), 0u);
  int errors = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find(kShutdownError) != std::string::npos) ++errors;
  }
  EXPECT_EQ(errors, 1);
}

TEST(BasicTask, DestroyingATaskThatNeverRanLogsNothing) {
  test::LogCapture capture;
  {
    std::atomic<int> running{0};
    LoopingTask task(&running);
  }
  EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
}  // namespace sonvik
