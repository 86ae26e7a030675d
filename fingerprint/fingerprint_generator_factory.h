#pragma once

#include "fingerprint/fingerprint_generator.h"

namespace sonvik {

/// A new generator for fingerprints only, or null when memory runs out. Free it with
/// DestroyFingerprintGenerator.
CFingerprintGenerator* CreateFingerprintGenerator();

/// A new generator that makes the sub-fingerprints when `fingerprint` is set and the chroma data
/// when `chroma` is set, or null when memory runs out. Free it with DestroyFingerprintGenerator.
CFingerprintGenerator* CreateFingerprintGeneratorEx(bool fingerprint, bool chroma);

/// Destroys `generator` when it is not null and sets it to null.
void DestroyFingerprintGenerator(CFingerprintGenerator*& generator);

}  // namespace sonvik
