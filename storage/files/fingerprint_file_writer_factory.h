#pragma once

#include "storage/files/fingerprint_file_writer.h"

namespace sonvik {

/// A new file writer, or null when its memory cannot be had. Free it with
/// DestroyFingerprintFileWriter.
CFingerprintFileWriter* CreateFingerprintFileWriter();

/// Destroys `writer` when it is not null and sets it to null.
void DestroyFingerprintFileWriter(CFingerprintFileWriter*& writer);

}  // namespace sonvik
