#pragma once

#include <cstdint>

#include "sonvik/module.h"

namespace sonvik {

/// Stores `code` and `subcode` in `status` and copies at most the field's size of `text` into it,
/// always NUL-terminated; a null text leaves the text empty. A null `status` is left alone.
void SetSiggenStatus(SiggenStatus* status, uint32_t code, uint32_t subcode, const char* text);

/// Sets code and subcode to 0 and the text empty; a null `status` is left alone.
void ClearSiggenStatus(SiggenStatus* status);

/// The host code for a generator code: success stays success, a refused format is refused audio,
/// a shortage of memory stays one, and everything else is a plain failure.
uint32_t SiggenMapResult(int32_t generatorCode);

}  // namespace sonvik
