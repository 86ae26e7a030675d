/*
 * C entry points that turn host handles into session calls. Creation, writing and both result
 * queries run inside Report, which catches exceptions and puts the same code in the status record
 * and the return value; destruction works outside it. A host creates a session, writes PCM, ends
 * the stream with an empty write, then asks for the size and the text of the result.
 */
#include "fingerprint/module/siggen_functions.h"

#include <memory>
#include <new>

#include "fingerprint/module/handles.h"
#include "fingerprint/module/siggen_status.h"
#include "fingerprint/module/xml_result.h"

namespace sonvik {
namespace {

constexpr char kSiggenName[] = "Sonvik";

// Runs `body`, stores its outcome in `status` and returns its code. An exception never reaches
// the host: running out of memory gives SiggenNoMemory, anything else SiggenFailed.
template <typename Body>
uint32_t Report(SiggenStatus* status, Body&& body) noexcept {
  SiggenOutcome outcome;
  try {
    outcome = body();
  } catch (const std::bad_alloc&) {
    outcome = {SiggenNoMemory, 0};
  } catch (...) {
    outcome = {SiggenFailed, 0};
  }
  SetSiggenStatus(status, outcome.code, outcome.subcode, nullptr);
  return outcome.code;
}

}  // namespace
}  // namespace sonvik

using sonvik::FromHandle;
using sonvik::Report;
using sonvik::SiggenOutcome;

extern "C" {

uint32_t SiggenCreate(uint32_t channels, uint32_t sampleRate, uint32_t bitsPerSample,
                      const char* options, CSiggenSession** handle, SiggenStatus* status) {
  const sonvik::SiggenOutputs outputs = sonvik::SiggenOutputs::FromOptions(options);
  return Report(status, [&] {
    if (handle == nullptr) return SiggenOutcome{SiggenBadArgument, 0};
    *handle = nullptr;
    // A throw from the constructor ends in Report with *handle already null.
    auto session = std::make_unique<sonvik::CSiggenSession>(
        sonvik::SiggenAudioFormat{channels, sampleRate, bitsPerSample}, outputs);
    const SiggenOutcome outcome = session->Start();
    // The host becomes owner only after a successful start. With any other code the unique_ptr
    // deletes the session on return and *handle stays null.
    if (outcome.code == SiggenOk) *handle = sonvik::ToHandle(session.release());
    return outcome;
  });
}

uint32_t SiggenDestroy(CSiggenSession** handle, SiggenStatus* status) {
  if (handle == nullptr || *handle == nullptr) return SiggenBadArgument;
  sonvik::ClearSiggenStatus(status);
  // Frees the session and its generator but not an attached work order, which the host destroys
  // itself.
  delete FromHandle(*handle);
  *handle = nullptr;
  return SiggenOk;
}

const char* SiggenGetName(void) {
  return sonvik::kSiggenName;
}
const char* SiggenGetDescription(void) {
  return sonvik::kSiggenDescription;
}
const char* SiggenGetVersion(void) {
  return sonvik::kSiggenVersion;
}

uint32_t SiggenWrite(CSiggenSession* handle, const uint8_t* pcm, uint32_t byteCount,
                     SiggenStatus* status) {
  return Report(status, [&] {
    if (handle == nullptr) return SiggenOutcome{SiggenBadArgument, 0};
    sonvik::CSiggenSession& session = *FromHandle(handle);
    // Null data with a count of 0 marks the end of the stream. A non-null pointer with a count of
    // 0 is an ordinary write of no frames, and null with a nonzero count is refused by Write.
    return pcm == nullptr && byteCount == 0 ? session.Finish() : session.Write(pcm, byteCount);
  });
}

uint32_t SiggenGetResultSize(CSiggenSession* handle, uint32_t* size, SiggenStatus* status) {
  return Report(status, [&] {
    if (handle == nullptr) return SiggenOutcome{SiggenBadArgument, 0};
    return SiggenOutcome{FromHandle(handle)->GetResultSize(size), 0};
  });
}

uint32_t SiggenGetResult(CSiggenSession* handle, char* buffer, uint32_t bufferSize,
                         SiggenStatus* status) {
  return Report(status, [&] {
    if (handle == nullptr) return SiggenOutcome{SiggenBadArgument, 0};
    return SiggenOutcome{FromHandle(handle)->GetResult(buffer, bufferSize), 0};
  });
}

}  // extern "C"
