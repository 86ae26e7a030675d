/*
 * Holds one process-wide hook, null at first, that can make allocations fail.
 */
#include "runtime/platform/allocation.h"

#include <atomic>

namespace sonvik {

namespace {

std::atomic<AllocationFault> g_fault{nullptr};

}  // namespace

void SetAllocationFaultForTesting(AllocationFault fault) {
  g_fault.store(fault, std::memory_order_release);
}

bool AllocationShouldFail() {
  // Loaded once, so that removing the hook meanwhile cannot lead to a null call.
  const AllocationFault fault = g_fault.load(std::memory_order_acquire);
  return fault != nullptr && fault();
}

}  // namespace sonvik
