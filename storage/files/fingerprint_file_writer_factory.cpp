#include "storage/files/fingerprint_file_writer_factory.h"

#include "runtime/platform/allocation.h"
#include "storage/files/fingerprint_file_writer_imp.h"

namespace sonvik {

CFingerprintFileWriter* CreateFingerprintFileWriter() {
  return NewOrNull<CFingerprintFileWriterImp>();
}

void DestroyFingerprintFileWriter(CFingerprintFileWriter*& writer) {
  delete writer;
  writer = nullptr;
}

}  // namespace sonvik
