#include "runtime/platform/thread_id.h"

#include <unistd.h>

namespace sonvik {

unsigned long CurrentThreadId() {
  return static_cast<unsigned long>(gettid());
}

}  // namespace sonvik
