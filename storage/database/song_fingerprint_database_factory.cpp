/*
 * Creates and frees the song store behind its interface, so callers need not include the
 * implementation class or the connection it owns.
 */
#include "storage/database/song_fingerprint_database_factory.h"

#include "runtime/platform/allocation.h"
#include "storage/database/song_fingerprint_database_imp.h"

namespace sonvik {

CSongFingerprintDatabase* CreateSongFingerprintDatabase() {
  return NewOrNull<CSongFingerprintDatabaseImp>();
}

void DestroySongFingerprintDatabase(CSongFingerprintDatabase*& database) {
  delete database;
  database = nullptr;
}

}  // namespace sonvik
