/*
 * Drives one generator from start to finish and keeps what it produced as an XML text. The
 * expected order is Start, Write as often as needed, Finish, then the result queries, which share
 * BuildResult. Once built_ is set the document is a snapshot: times, outputs and work-order id are
 * those of the first successful build.
 */
#include "fingerprint/module/siggen_session.h"

#include <cstring>
#include <limits>
#include <new>

#include "fingerprint/fingerprint_generator_factory.h"
#include "fingerprint/module/siggen_status.h"
#include "fingerprint/module/workorder.h"
#include "fingerprint/module/xml_result.h"
#include "runtime/platform/clock.h"

namespace sonvik {

namespace {

constexpr char kFingerprintOption[] = "fp";
constexpr char kChromaOption[] = "ch";
constexpr uint32_t kBitsPerByte = 8;
constexpr uint32_t kResultOffsetMs = 0;

}  // namespace

SiggenOutputs SiggenOutputs::FromOptions(const char* options) {
  SiggenOutputs outputs;
  if (options != nullptr) {
    outputs.fingerprint = std::strstr(options, kFingerprintOption) != nullptr;
    outputs.chroma = std::strstr(options, kChromaOption) != nullptr;
  }
  // The search is for substrings, so "chfp" sets both flags and "fp" leaves chroma off, while "FP"
  // matches neither and therefore ends up asking for both.
  if (!outputs.fingerprint && !outputs.chroma) outputs.fingerprint = outputs.chroma = true;
  return outputs;
}

void CSiggenSession::GeneratorDeleter::operator()(CFingerprintGenerator* generator) const {
  DestroyFingerprintGenerator(generator);
}

CSiggenSession::CSiggenSession(const SiggenAudioFormat& format, SiggenOutputs outputs)
    : generator_(CreateFingerprintGeneratorEx(outputs.fingerprint, outputs.chroma)),
      format_(format),
      outputs_(outputs) {
  // The other methods use generator_ without a null check, so a session must not come into being
  // without one.
  if (!generator_) throw std::bad_alloc();
}

// Members are destroyed in reverse order of declaration. generator_ is declared first and so goes
// last, after the results that borrow its data.
CSiggenSession::~CSiggenSession() = default;

void CSiggenSession::AddComputeTime(uint32_t since) {
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 32
  // ms.
  computeTime_ += GetTickCount() - since;
}

SiggenOutcome CSiggenSession::Start() {
  createTick_ = GetTickCount();
  ClearResult();
  const int32_t code = generator_->Start();
  AddComputeTime(createTick_);
  return {SiggenMapResult(code), static_cast<uint32_t>(code)};
}

SiggenOutcome CSiggenSession::Write(const uint8_t* pcm, uint32_t byteCount) {
  if (pcm == nullptr && byteCount != 0) return {SiggenBadArgument, 0};
  // Wide, so that no channel count can wrap the frame size to 0: such a format gets 0 frames and
  // the generator refuses it.
  const uint64_t bytesPerFrame =
      static_cast<uint64_t>(format_.bitsPerSample / kBitsPerByte) * format_.channels;
  // With 16-bit stereo a frame is 16 / 8 x 2 = 4 bytes, so 1003 bytes give 250 frames. The 3 bytes
  // left over are not carried into the next call, so a host has to split its data at frame
  // boundaries.
  const auto frames = static_cast<uint32_t>(bytesPerFrame == 0 ? 0 : byteCount / bytesPerFrame);
  const uint32_t start = GetTickCount();
  const int32_t code = generator_->Write(pcm, frames, format_.sampleRate, format_.bitsPerSample,
                                         format_.channels, kAudioFormatLinear);
  AddComputeTime(start);
  return {SiggenMapResult(code), static_cast<uint32_t>(code)};
}

SiggenOutcome CSiggenSession::Finish() {
  const uint32_t start = GetTickCount();
  SiggenOutcome outcome{SiggenOk, 0};
  auto step = [&](int32_t code) {
    const uint32_t now = GetTickCount();
    // The first step to run sets the total time; the chroma step after it changes the value only
    // if it is still 0.
    if (totalTime_ == 0) totalTime_ = now - createTick_;
    // Success becomes SiggenFinished rather than SiggenOk, which sets the end of the stream apart
    // from an accepted write.
    return SiggenOutcome{code == kGeneratorOk ? uint32_t{SiggenFinished} : SiggenMapResult(code),
                         static_cast<uint32_t>(code)};
  };
  if (outputs_.fingerprint) outcome = step(generator_->GetFingerprint(fingerprint_));
  if (outputs_.chroma) {
    const SiggenOutcome chroma = step(generator_->GetChroma(chroma_));
    // The chroma step's code replaces the fingerprint step's, but a lost fingerprint for want of
    // memory must not be hidden behind a chroma step that succeeded.
    if (outcome.code != SiggenNoMemory) outcome = chroma;
  }
  AddComputeTime(start);
  return outcome;
}

uint32_t CSiggenSession::BuildResult() {
  if (built_) return SiggenOk;
  const bool noFingerprint = fingerprint_.data == nullptr || fingerprint_.length == 0;
  // Only outputs that were asked for are checked, so a chroma-only session passes without a
  // fingerprint.
  if ((outputs_.fingerprint && noFingerprint) || (outputs_.chroma && chroma_.blob.empty())) {
    return SiggenNoResult;
  }
  // The id is copied into the document here, the one place where the session reads the work order.
  // Later changes to the order do not reach a document already built.
  const char* id = workorder_ != nullptr ? workorder_->Get(Workorder::kIdText) : nullptr;
  if (!WriteXml(DurationToMilliseconds(fingerprint_.duration),
                DurationToMilliseconds(chroma_.duration), id)) {
    return SiggenNoMemory;
  }
  return SiggenOk;
}

bool CSiggenSession::WriteXml(uint32_t fingerprintDurationMs, uint32_t chromaDurationMs,
                              const char* id) {
  XmlResultContent content;
  content.fingerprint = outputs_.fingerprint;
  content.chroma = outputs_.chroma;
  content.fingerprintData = fingerprint_.data;
  content.fingerprintLength = fingerprint_.length;
  content.chromaData = chroma_.blob.data();
  content.chromaLength = static_cast<uint32_t>(chroma_.blob.size());
  content.offset = kResultOffsetMs;
  content.fingerprintDuration = fingerprintDurationMs;
  content.chromaDuration = chromaDurationMs;
  content.computeTime = computeTime_;
  content.totalTime = totalTime_;
  content.channels = format_.channels;
  content.sampleRate = format_.sampleRate;
  content.bitsPerSample = format_.bitsPerSample;
  content.workOrderId = id;
  // The host learns the size as a u32 that counts the NUL too.
  if (!WriteXmlResult(content, xml_) || xml_.size() >= std::numeric_limits<uint32_t>::max()) {
    // A text of 4294967294 characters still passes, as its size with the NUL is 4294967295; a
    // longer one ends here. With built_ false, a later query builds again.
    ClearResult();
    return false;
  }
  built_ = true;
  return true;
}

void CSiggenSession::ClearResult() {
  // Swapping with a temporary frees the storage, which clear() need not do.
  std::string().swap(xml_);
  built_ = false;
}

uint32_t CSiggenSession::GetResultSize(uint32_t* size) {
  const uint32_t code = BuildResult();
  if (code != SiggenOk) return code;
  if (size == nullptr) return SiggenBadArgument;
  *size = static_cast<uint32_t>(xml_.size() + 1);
  return SiggenOk;
}

uint32_t CSiggenSession::GetResult(char* buffer, uint32_t bufferSize) {
  const uint32_t code = BuildResult();
  if (code != SiggenOk) return code;
  const size_t size = xml_.size() + 1;
  if (buffer == nullptr || bufferSize < size) return SiggenBadArgument;
  // c_str() ends in a NUL, so one copy of size() + 1 bytes moves text and terminator together. The
  // document stays, and can be fetched again.
  std::memcpy(buffer, xml_.c_str(), size);
  return SiggenOk;
}

}  // namespace sonvik
