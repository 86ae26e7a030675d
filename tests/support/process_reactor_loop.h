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
  ProcessReactorLoop()
      : thread_([] {
          ACE_Reactor::instance()->owner(ACE_Thread::self());
          ACE_Reactor::instance()->run_reactor_event_loop();
        }) {}
  ~ProcessReactorLoop() {
    ACE_Reactor::instance()->end_reactor_event_loop();
    thread_.join();
    ACE_Reactor::instance()->reset_reactor_event_loop();
  }

  ProcessReactorLoop(const ProcessReactorLoop&) = delete;
  ProcessReactorLoop& operator=(const ProcessReactorLoop&) = delete;

 private:
  std::thread thread_;
};

}  // namespace sonvik::test
