#pragma once

namespace sonvik {

/// The operating system's id of the calling thread (the id that tools such as ps show).
unsigned long CurrentThreadId();

}  // namespace sonvik
