/*
 * Makes and frees the converter through its abstract interface, relying on that interface's
 * virtual destructor.
 */
#include "storage/matching/fingerprint_converter_factory.h"

#include "runtime/platform/allocation.h"
#include "storage/matching/fingerprint_converter_imp.h"

namespace sonvik {

CFingerprintConverter* CreateFingerprintConverter() {
  return NewOrNull<CFingerprintConverterImp>();
}

void DestroyFingerprintConverter(CFingerprintConverter*& converter) {
  // Deleting null does nothing.
  delete converter;
  converter = nullptr;
}

}  // namespace sonvik
