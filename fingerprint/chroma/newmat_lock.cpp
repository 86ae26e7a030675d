#include "fingerprint/chroma/newmat_lock.h"

namespace sonvik {

std::unique_lock<std::mutex> LockNewmat() {
  // A function-local object, so that it exists before any static object of another file uses it.
  static std::mutex newmatMutex;
  return std::unique_lock<std::mutex>(newmatMutex);
}

}  // namespace sonvik
