/*
 * Makes and frees generators for callers that see only the CFingerprintGenerator interface;
 * deleting through that base pointer works because its destructor is virtual.
 */
#include "fingerprint/fingerprint_generator_factory.h"

#include "fingerprint/fingerprint_generator_imp.h"
#include "runtime/platform/allocation.h"

namespace sonvik {

CFingerprintGenerator* CreateFingerprintGenerator() {
  return NewOrNull<CFingerprintGeneratorImp>();
}

CFingerprintGenerator* CreateFingerprintGeneratorEx(bool fingerprint, bool chroma) {
  return NewOrNull<CFingerprintGeneratorImp>(fingerprint, chroma);
}

void DestroyFingerprintGenerator(CFingerprintGenerator*& generator) {
  delete generator;
  generator = nullptr;
}

}  // namespace sonvik
