#pragma once

#include <cstdint>

#include "fingerprint/coding/fingerprint_code_table.h"

namespace sonvik {

/// Id of the built-in code, word 0 of its table words.
inline constexpr uint32_t kDefaultCodeTableId = 0x651851FA;

/// The built-in code: one bit for byte value 0, which most bytes of the XOR of neighbouring
/// sub-fingerprints are, up to 16 bits for the rarest values. It is a complete prefix code, so
/// every 16-bit pattern starts with exactly one code.
class CDefaultFingerprintCodeTable : public CFingerprintCodeTable {
 public:
  CDefaultFingerprintCodeTable();
};

/// The one built-in table of the process, made when the library is loaded and destroyed when it
/// is unloaded. Any thread may call it, also while static objects are being constructed.
CFingerprintCodeTable* GetFingerprintCodeTable();

}  // namespace sonvik
