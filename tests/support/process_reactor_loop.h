#pragma once

// The process-wide ACE reactor's event loop on a thread of its own, as a host that logs to a
// remote log server runs it. Header only: it is compiled into the test programs that link ACE
// through the runtime library.

#include <ace/Reactor.h>
#include <ace/Thread.h>

#include <thread>

namespace sonvik::test {

/// Runs `ACE_Reactor::instance()`'s loop while the object lives; the loop is ended and reset for
/// the next test when it goes. One instance at a time.
class ProcessReactorLoop {
 public:
  // ACE makes the process-wide reactor on first use and gives it to later callers without a lock,
  // so two threads that use it first at the same moment race. Made here, before the loop's thread
  // starts, as a program must, it is whole for that thread and for every thread of the test.
  ProcessReactorLoop()
      : reactor_(ACE_Reactor::instance()), thread_([reactor = reactor_] {
          reactor->owner(ACE_Thread::self());
          reactor->run_reactor_event_loop();
        }) {}
  ~ProcessReactorLoop() {
    reactor_->end_reactor_event_loop();
    thread_.join();
    reactor_->reset_reactor_event_loop();
  }

  ProcessReactorLoop(const ProcessReactorLoop&) = delete;
  ProcessReactorLoop& operator=(const ProcessReactorLoop&) = delete;

 private:
  ACE_Reactor* reactor_;
  std::thread thread_;
};

}  // namespace sonvik::test
