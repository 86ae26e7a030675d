/*
 * Fills the host's status record and translates generator codes into host codes, keeping no state
 * of its own.
 */
#include "fingerprint/module/siggen_status.h"

#include <cstring>

#include "fingerprint/fingerprint_generator.h"

namespace sonvik {

void SetSiggenStatus(SiggenStatus* status, uint32_t code, uint32_t subcode, const char* text) {
  if (status == nullptr) return;
  status->code = code;
  status->subcode = subcode;
  if (text == nullptr) {
    status->text[0] = '\0';
    return;
  }
  std::strncpy(status->text, text, sizeof status->text);
  // strncpy adds no NUL when the text fills the field, so the last byte is set here, cutting such
  // a text by one character.
  status->text[sizeof status->text - 1] = '\0';
}

void ClearSiggenStatus(SiggenStatus* status) {
  SetSiggenStatus(status, SiggenOk, 0, nullptr);
}

uint32_t SiggenMapResult(int32_t generatorCode) {
  switch (generatorCode) {
    case kGeneratorOk:
      return SiggenOk;
    case kGeneratorFormatRefused:
      return SiggenAudioRefused;
    case kGeneratorNoMemory:
      return SiggenNoMemory;
    default:
      return SiggenFailed;
  }
}

}  // namespace sonvik
