#include "storage/database/song_fingerprint_database_generator_factory.h"

#include <new>

#include "storage/database/song_fingerprint_database_generator_imp.h"

namespace sonvik {

CSongFingerprintDatabaseGenerator* CreateSongFingerprintDatabaseGenerator() {
  try {
    return new (std::nothrow) CSongFingerprintDatabaseGeneratorImp();
  } catch (...) {
    return nullptr;
  }
}

void DestroySongFingerprintDatabaseGenerator(CSongFingerprintDatabaseGenerator*& generator) {
  delete generator;
  generator = nullptr;
}

}  // namespace sonvik
