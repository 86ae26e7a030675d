#pragma once

#include "storage/matching/fingerprint_converter.h"

namespace sonvik {

/// A new converter, or null when its memory cannot be had. Free it with
/// DestroyFingerprintConverter.
CFingerprintConverter* CreateFingerprintConverter();

/// Destroys `converter` when it is not null and sets it to null.
void DestroyFingerprintConverter(CFingerprintConverter*& converter);

}  // namespace sonvik
