#pragma once

#include "storage/database/song_fingerprint_database_generator.h"

namespace sonvik {

/// A new fingerprint-and-store facade, with no stream started and its store not connected, or null
/// when memory runs out. Free it with DestroySongFingerprintDatabaseGenerator.
CSongFingerprintDatabaseGenerator* CreateSongFingerprintDatabaseGenerator();

/// Destroys `generator` when it is not null (closing its store's connection) and sets it to null.
void DestroySongFingerprintDatabaseGenerator(CSongFingerprintDatabaseGenerator*& generator);

}  // namespace sonvik
