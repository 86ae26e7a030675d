#pragma once

#include "storage/database/song_fingerprint_database_proxy.h"

namespace sonvik {

/// A new song proxy, not connected, or null when memory runs out. Free it with
/// DestroySongFingerprintDatabaseProxy.
CSongFingerprintDatabaseProxy* CreateSongFingerprintDatabaseProxy();

/// Destroys `proxy` when it is not null (closing its connection, with the trace line of Close) and
/// sets it to null.
void DestroySongFingerprintDatabaseProxy(CSongFingerprintDatabaseProxy*& proxy);

}  // namespace sonvik
