#pragma once

#include <cstdint>

#include "sonvik/module.h"

// The functions of the siggen record, as sonvik/module.h describes them to the host. Each fills the
// status record it is given (when not null) and returns the host result code; none lets an
// exception reach the host.
extern "C" {

uint32_t SiggenCreate(uint32_t channels, uint32_t sampleRate, uint32_t bitsPerSample,
                      const char* options, CSiggenSession** handle, SiggenStatus* status);
uint32_t SiggenDestroy(CSiggenSession** handle, SiggenStatus* status);
const char* SiggenGetName(void);
const char* SiggenGetDescription(void);
const char* SiggenGetVersion(void);
uint32_t SiggenWrite(CSiggenSession* handle, const uint8_t* pcm, uint32_t byteCount,
                     SiggenStatus* status);
uint32_t SiggenGetResultSize(CSiggenSession* handle, uint32_t* size, SiggenStatus* status);
uint32_t SiggenGetResult(CSiggenSession* handle, char* buffer, uint32_t bufferSize,
                         SiggenStatus* status);

}  // extern "C"
