#include "storage/database/song_fingerprint_database_proxy_factory.h"

#include "runtime/platform/allocation.h"
#include "storage/database/song_fingerprint_database_proxy_imp.h"

namespace sonvik {

CSongFingerprintDatabaseProxy* CreateSongFingerprintDatabaseProxy() {
  return NewOrNull<CSongFingerprintDatabaseProxyImp>();
}

void DestroySongFingerprintDatabaseProxy(CSongFingerprintDatabaseProxy*& proxy) {
  // The interface has no public destructor: the object goes as what it was made as.
  delete static_cast<CSongFingerprintDatabaseProxyImp*>(proxy);
  proxy = nullptr;
}

}  // namespace sonvik
