#include "runtime/tasks/basic_task.h"

#include <ace/Thread_Manager.h>

#include "runtime/log/log.h"
#include "runtime/tasks/semaphore_wait.h"

namespace sonvik {

namespace {

// Joinable threads, so that Join can wait for each of them and nothing is left behind.
constexpr long kThreadFlags = THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED;
constexpr long kDefaultPriority = 0;
// A task that runs already starts no further threads.
constexpr int kNotForced = 0;
// What close and RequestStop always return, and what a thread body that threw ends with.
constexpr int kSucceeded = 0;
constexpr int kRunFailed = -1;

}  // namespace

CBasicTask::CBasicTask(int threadCount)
    : ACE_Task<ACE_MT_SYNCH>(ACE_Thread_Manager::instance()),
      stopFlag_(kRunning),
      started_(0, USYNC_THREAD, nullptr, nullptr, kSemaphoreMaximum),
      threadCount_(threadCount) {}

CBasicTask::~CBasicTask() {
  if (stopFlag_.value() != kRunning) {
    LogError("CBasicTask::~CBasicTask > destructor called while shutdown not completed");
    // This class's own Join: the subclass's part is gone by now.
    CBasicTask::Join();
  }
}

int CBasicTask::open(void* /*arguments*/) {
  stopFlag_ = kRunning;
  return activate(kThreadFlags, threadCount_, kNotForced, kDefaultPriority);
}

int CBasicTask::close(u_long /*flags*/) {
  return kSucceeded;
}

int CBasicTask::svc() {
  started_.release();
  try {
    return Run();
  } catch (...) {
    // Nothing may leave a thread body; the thread ends as a failed one.
    return kRunFailed;
  }
}

int CBasicTask::RequestStop() {
  // Giving up at a signal would let the stop overtake the start, and the start, taken by no one,
  // would release a later request early. Any other failure leaves errno set and the stop goes on
  // all the same.
  (void)AcquireThroughSignals(started_);
  stopFlag_ = kStopRequested;
  return kSucceeded;
}

int CBasicTask::Join() {
  const int result = wait();
  if (result == 0) {
    // Every thread has ended, so no start is still to come: those that no stop request took
    // belong to this run alone, and the next run counts its own from nothing.
    while (started_.tryacquire() == 0) {
    }
  }
  stopFlag_ = kRunning;
  return result;
}

bool CBasicTask::IsStopRequested() const {
  return stopFlag_.value() != kRunning;
}

}  // namespace sonvik
