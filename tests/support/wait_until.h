#pragma once

// Waiting for what another thread (a reactor's loop, a peer) is to bring about.

#include <chrono>
#include <thread>

namespace sonvik::test {

/// Looks at `condition` every few milliseconds until it holds or `limit` has passed; returns
/// whether it held.
template <typename Condition>
bool WaitUntil(Condition condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace sonvik::test
