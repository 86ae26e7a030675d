#pragma once

// Makes one chosen allocation of this test program fail, to show that running out of memory
// becomes a result code. The program's global operator new and delete go through malloc and free
// and count while a failure is armed; newmat's allocations come here too.

#include <cstdint>

namespace sonvik::test {

/// The allocation `countdown` allocations from now (0: the next one) throws std::bad_alloc.
void ArmAllocationFailure(uint64_t countdown);
/// Stops counting. Returns true when the armed failure happened.
bool DisarmAllocationFailure();

}  // namespace sonvik::test
