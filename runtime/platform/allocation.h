#pragma once

#include <memory>
#include <new>
#include <utility>

namespace sonvik {

/// Asked before each allocation through the seam; returning true makes that allocation fail.
using AllocationFault = bool (*)();

/// Installs `fault` (null removes it). Meant for tests that drive the paths where memory cannot
/// be had; safe to call while other threads allocate.
void SetAllocationFaultForTesting(AllocationFault fault);

/// True when the installed fault asks the next allocation to fail.
bool AllocationShouldFail();

/// A new T, or null when the memory cannot be had (or a test makes the allocation fail).
/// The caller owns the result. Exceptions of T's constructor other than std::bad_alloc propagate.
template <typename T, typename... Args>
T* NewOrNull(Args&&... arguments) {
  if (AllocationShouldFail()) return nullptr;
  try {
    return new (std::nothrow) T(std::forward<Args>(arguments)...);
  } catch (const std::bad_alloc&) {
    // A member of T could not get its memory; T is freed again and the caller sees null.
    return nullptr;
  }
}

/// As NewOrNull, owned by the returned pointer.
template <typename T, typename... Args>
std::unique_ptr<T> MakeUniqueOrNull(Args&&... arguments) {
  return std::unique_ptr<T>(NewOrNull<T>(std::forward<Args>(arguments)...));
}

}  // namespace sonvik
