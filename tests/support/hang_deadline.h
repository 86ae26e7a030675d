#pragma once

// A bound on a step that should end by itself but may hang on locks no time-out reaches: when the
// step has not ended within the limit, the test program ends, naming the step, so that the hang
// fails its test instead of stalling the run. Header only.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/deadline_watch.h"

namespace sonvik::test {

/// Aborts the process with "hung: `what`" on the standard error stream unless destroyed within
/// `limit`.
class HangDeadline {
 public:
  HangDeadline(std::chrono::milliseconds limit, const std::string& what)
      : watch_(limit, [what] {
          (void)std::fprintf(stderr, "hung: %s\n", what.c_str());
          std::abort();
        }) {}

 private:
  DeadlineWatch watch_;
};

}  // namespace sonvik::test
