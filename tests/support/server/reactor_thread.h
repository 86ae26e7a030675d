#pragma once

// A reactor whose event loop runs on a thread of its own, as a user of the proxy runs it.

#include <ace/Reactor.h>
#include <ace/Select_Reactor.h>
#include <ace/Thread.h>

#include <memory>
#include <thread>

namespace sonvik::test {

class ReactorThread {
 public:
  /// Runs the loop of ACE's default reactor, or of `implementation` (owned from now on). With
  /// `restartAfterSignals` the reactor is told, before its loop runs, to go on when a signal
  /// handler interrupts its wait, as a program whose threads take signals does.
  explicit ReactorThread(ACE_Reactor_Impl* implementation = nullptr,
                         bool restartAfterSignals = false)
      : reactor_(implementation, implementation != nullptr), loop_([this, restartAfterSignals] {
          reactor_.owner(ACE_Thread::self());
          (void)reactor_.restart(restartAfterSignals);
          reactor_.run_reactor_event_loop();
        }) {}
  ~ReactorThread() {
    reactor_.end_reactor_event_loop();
    loop_.join();
  }

  ReactorThread(const ReactorThread&) = delete;
  ReactorThread& operator=(const ReactorThread&) = delete;

  ACE_Reactor* Get() { return &reactor_; }
  /// The thread that runs the loop, e.g. to send it signals.
  std::thread::native_handle_type LoopThread() { return loop_.native_handle(); }

 private:
  ACE_Reactor reactor_;
  std::thread loop_;
};

}  // namespace sonvik::test
