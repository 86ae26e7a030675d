#pragma once

#include "storage/database/song_fingerprint_database.h"

namespace sonvik {

/// A new song store, not connected, or null when memory runs out. Free it with
/// DestroySongFingerprintDatabase.
CSongFingerprintDatabase* CreateSongFingerprintDatabase();

/// Destroys `database` when it is not null (closing its connection) and sets it to null.
void DestroySongFingerprintDatabase(CSongFingerprintDatabase*& database);

}  // namespace sonvik
