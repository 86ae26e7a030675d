/*
 * Creates and frees the fingerprint-and-store facade behind its interface, so callers need not
 * include the implementation class or know of its two members.
 */
#include "storage/database/song_fingerprint_database_generator_factory.h"

#include "runtime/platform/allocation.h"
#include "storage/database/song_fingerprint_database_generator_imp.h"

namespace sonvik {

CSongFingerprintDatabaseGenerator* CreateSongFingerprintDatabaseGenerator() {
  return NewOrNull<CSongFingerprintDatabaseGeneratorImp>();
}

void DestroySongFingerprintDatabaseGenerator(CSongFingerprintDatabaseGenerator*& generator) {
  delete generator;
  generator = nullptr;
}

}  // namespace sonvik
