/*
 * Appends arriving words to the caller's vector, turning a failed growth into a stage code.
 */
#include "fingerprint/stages/sub_fingerprint_collector.h"

#include <new>
#include <stdexcept>

#include "runtime/platform/allocation.h"

namespace sonvik {

int32_t CSubFingerprintCollector::OnWrite(const CSubFingerprintRecord& record) {
  // A push allocates only when the vector is full, so only then is failure asked about.
  if (target_->size() == target_->capacity() && AllocationShouldFail()) return kStageOutOfMemory;
  try {
    target_->push_back(record.subFingerprint);
  } catch (const std::bad_alloc&) {
    return kStageOutOfMemory;
  } catch (const std::length_error&) {
    return kStageOutOfMemory;
  }
  return kStageOk;
}

}  // namespace sonvik
