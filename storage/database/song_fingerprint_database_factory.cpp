#include "storage/database/song_fingerprint_database_factory.h"

#include <new>

#include "storage/database/song_fingerprint_database_imp.h"

namespace sonvik {

CSongFingerprintDatabase* CreateSongFingerprintDatabase() {
  try {
    return new (std::nothrow) CSongFingerprintDatabaseImp();
  } catch (...) {
    return nullptr;
  }
}

void DestroySongFingerprintDatabase(CSongFingerprintDatabase*& database) {
  delete database;
  database = nullptr;
}

}  // namespace sonvik
