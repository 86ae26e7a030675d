#pragma once

#include <ace/Atomic_Op.h>
#include <ace/Semaphore.h>
#include <ace/Task.h>
#include <ace/Thread_Mutex.h>

#include <cstdint>

namespace sonvik {

/// Base of the worker threads: a fixed number of threads run the subclass's Run, which polls
/// IsStopRequested to know when to end.
///
/// The owner's thread calls open, then RequestStop, then Join, and must do all three before the
/// task is destroyed; RequestStop returns only once a thread of that run has started, so a stop
/// can never overtake the start. The stop flag is the only state the threads share with the owner.
///
/// The start count: each thread that starts adds one start and each RequestStop takes one. Join,
/// once every thread has ended, drops the starts that no request took (a task of several threads
/// leaves all but one), so every run counts its own threads from nothing.
///
/// A subclass must stop and join its threads in its own destructor (RequestStop when a stop was
/// not requested yet, then Join): by the time this base's destructor runs, the subclass's part of
/// the object is gone, and a thread still inside Run calls into freed code ("pure virtual method
/// called"). The base cannot do it for the subclass.
class CBasicTask : public ACE_Task<ACE_MT_SYNCH> {
 public:
  /// `threadCount` threads run Run once the task is opened.
  explicit CBasicTask(int threadCount);
  /// A stop that was requested but not joined is logged as an error and then joined. That join
  /// comes too late for threads still in a subclass's code, which is destroyed by then (see the
  /// class comment), and a task whose threads were never asked to stop must not be destroyed
  /// while they run: nothing here stops them.
  ~CBasicTask() override;

  /// Clears the stop flag and starts the threads (joinable). Returns 0 on success, -1 when the
  /// threads could not be started, 1 when the task was running already (nothing is started).
  int open(void* arguments = nullptr) override;
  /// Called by ACE as each thread ends; returns 0.
  int close(u_long flags = 0) override;
  /// Each thread's entry: signals that it started, then returns what Run returns.
  int svc() override;

  /// Waits until a thread has started and takes its start, then sets the stop flag; returns 0. A
  /// signal handler that interrupts the wait does not end it, with SA_RESTART or without; should
  /// the wait fail for another reason, errno says why and the stop is set all the same. Call it
  /// once per successful open: without a start left to take it waits for ever, as a second call
  /// does on a task of one thread (also after an open that returned 1 once the stop was
  /// requested).
  virtual int RequestStop();
  /// Waits for every thread of the task to end, then drops the starts left over and clears the
  /// stop flag. Returns 0, or -1 when the wait failed (the starts are then kept).
  virtual int Join();
  /// The thread body. Return when IsStopRequested turns true; an exception is taken as -1.
  virtual int Run() = 0;

  /// True while a stop is requested and not yet joined. Any thread may call.
  bool IsStopRequested() const;

 private:
  static constexpr int kSemaphoreMaximum = 0x7fffffff;
  static constexpr char kStopRequested = 1;
  static constexpr char kRunning = 0;

  ACE_Atomic_Op<ACE_Thread_Mutex, char> stopFlag_;
  ACE_Semaphore started_;
  const int32_t threadCount_;
};

}  // namespace sonvik
