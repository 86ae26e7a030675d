#pragma once

#include <mutex>

namespace sonvik {

/// Takes the one process-wide lock under which every newmat object is made, used and destroyed.
///
/// newmat keeps a single unguarded pointer to the innermost of its trace records, which each of
/// its operations links into and out of and which it follows when it throws; two threads inside
/// newmat at once would corrupt it. Hold the lock briefly: for one matrix step, never across a
/// call that waits.
[[nodiscard]] std::unique_lock<std::mutex> LockNewmat();

}  // namespace sonvik
