#pragma once

// Real signals at a waiting thread, as a host's handlers (timers, child processes, profilers)
// bring them: a handler installed with sigaction, with or without SA_RESTART, and a thread that
// sends the signal to one target thread with pthread_kill, again and again, while the object lives.
// Header only: the tests that use it need nothing but the C library and threads.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sonvik::test {

/// Whether the handler is installed with SA_RESTART; the two ways a host may install one.
enum class Restart { kYes, kNo };

inline const char* ToText(Restart restart) {
  return restart == Restart::kYes ? "SA_RESTART" : "no SA_RESTART";
}

/// Installs a handler for SIGUSR1 that only counts, then signals `target` every `interval` until
/// it is destroyed; the previous disposition comes back then. One storm at a time in a process.
///
/// How often the storm's thread gets to run depends on the machine's load, so a test counts on
/// what the target went through, never on what a fixed time brought: the peer of a wait under
/// test paces itself with AwaitHandlerRuns, so that the wait lasts until the target has handled
/// that many signals in it, however late they come.
class SignalStorm {
 public:
  SignalStorm(pthread_t target, Restart restart, std::chrono::milliseconds interval) {
    Base().store(Handled().load());
    struct sigaction action {};
    action.sa_handler = &Count;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart == Restart::kYes ? SA_RESTART : 0;
    sigaction(SIGUSR1, &action, &previous_);
    thread_ = std::thread([this, target, interval] {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!changed_.wait_for(lock, interval, [this] { return stop_; })) {
        pthread_kill(target, SIGUSR1);
      }
    });
  }
  ~SignalStorm() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
    // A signal still pending in the target runs the counting handler, not the previous one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sigaction(SIGUSR1, &previous_, nullptr);
    Ended().fetch_add(1);
  }

  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

  /// How many times the handler has run since this storm began.
  static int HandlerRuns() { return Handled().load() - Base().load(); }

  /// Waits, on any thread, until the handler has run `count` more times than when it was called,
  /// in this storm or in one that begins meanwhile. False when a storm ends first (the call under
  /// test returned) or `limit` passes.
  static bool AwaitHandlerRuns(int count,
                               std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const int until = Handled().load() + count;
    const int ended = Ended().load();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Handled().load() < until) {
      if (Ended().load() != ended || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

 private:
  // Counts that only grow, so that a wait that began before a storm counts on.
  static std::atomic<int>& Handled() {
    static std::atomic<int> handled{0};
    return handled;
  }
  static std::atomic<int>& Base() {
    static std::atomic<int> base{0};
    return base;
  }
  static std::atomic<int>& Ended() {
    static std::atomic<int> ended{0};
    return ended;
  }
  static void Count(int) { Handled().fetch_add(1); }

  struct sigaction previous_ {};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace sonvik::test
